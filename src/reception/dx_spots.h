#pragma once
// DX-cluster spots: spot lines into the ALL list and onto the map, the
// call-prefix table, the cluster's mail directory, talk lines and the
// replies to its user and location queries.
#include <string>

namespace kivo {

struct Kivo;

// Sorts the mail directory newest first (while the channel is quiet).
void SortDxMail(Kivo& kivo);

// Position string ("/" + position text, minute decimals blank) of a call,
// of "#" and a United States call-area digit, or of "*" and a Canadian VE
// digit, spread a few degrees at random around the table position; empty
// when the table has none. Reads dxcalls.dat on first use.
std::string LookupDxPrefix(Kivo& kivo, const std::string& key);
// Alt-F: asks for the HF, VHF or ALL spot filter.
void SelectDxFilter(Kivo& kivo);

}  // namespace kivo

namespace kivo {

// Hand-offs from the classifier for DX-cluster lines; each reads the line
// in reception.lineText and the colon position in reception.colonPosition.
void ParseDxSpot(Kivo& kivo);
// A mail-directory line whose fields start after `offset`.
void ParseDxMailLine(Kivo& kivo, int offset);
void ParseClusterTalk(Kivo& kivo);
// kind 0: a "User" line, 1: a "Location" line.
void ParseClusterUserInfo(Kivo& kivo, int kind);

}  // namespace kivo
