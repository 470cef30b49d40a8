#pragma once
// The configuration file, the first-run dialogue and the POSrate dialogue.
namespace kivo {

struct Kivo;

// Reads configFileName; leaves lastErrorCode 53 when missing, 62 when short.
void readConfig(Kivo& kivo);
// SETUP SAVE: asks for the file extension and writes the 38 lines.
void saveConfig(Kivo& kivo);
// The essential questions asked when no usable configuration was read.
void firstRunDialogue(Kivo& kivo);
// The sensor refresh and transmit periods.
void posRateDialogue(Kivo& kivo);
// The alternate "\CFIG506.XXX" extension, asked as part of saving.
void askConfigExtension(Kivo& kivo);

}  // namespace kivo
