#pragma once
// The configuration file, the first-run dialogue and the POSrate dialogue.
namespace kivo {

struct Kivo;
struct Settings;

// Reads configFileName; leaves lastErrorCode 53 when missing, 62 when short.
// A damaged file (cut short, a line that does not hold what it should) is
// reported with its line on the screen and on standard error, and copied
// to NAME.DAMAGED before anything can overwrite it; every line that did
// read keeps its value.
void readConfig(Kivo& kivo);
// Without a TNC nothing can be transmitted: the transmit switch goes off
// whenever it is set or the TNC switch is read.
void transmitOnlyWithTnc(Settings& st);
// True when the file read gave too little to run on (missing, or cut
// before the TNC's lines): the first-run dialogue is then asked.
bool configNeedsFirstRun(const Kivo& kivo);
// Writes the 38 lines to configFileName; 0 or the file layer's error.
int writeConfigFile(Kivo& kivo);
// SETUP SAVE: asks for the file extension and writes the 38 lines.
void saveConfig(Kivo& kivo);
// The essential questions asked when no usable configuration was read.
void firstRunDialogue(Kivo& kivo);
// The sensor refresh and transmit periods.
void posRateDialogue(Kivo& kivo);
// The alternate "\CFIG506.XXX" extension, asked as part of saving.
void askConfigExtension(Kivo& kivo);

}  // namespace kivo
