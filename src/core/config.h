#pragma once
// The configuration file and the first-run dialogue.
namespace kivo {

struct Kivo;

// Reads configFileName; leaves lastErrorCode 53 when missing, 62 when short.
void readConfig(Kivo& kivo);
void saveConfig(Kivo& kivo);
void firstRunDialogue(Kivo& kivo);

}  // namespace kivo
