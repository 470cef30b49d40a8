#pragma once
// DX-cluster spots: spot lines into the ALL list and onto the map, the
// call-prefix table, the cluster's mail directory, talk lines and the
// replies to its user and location queries.
#include <string>

#include "reception/received_line.h"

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

// The classifier's decoders of DX-cluster lines; each reads line.text and
// line.colonPosition.
// A spot: files it and places the spotted call; the line's latestIndex
// becomes the cluster's LATEST entry.
void ParseDxSpot(Kivo& kivo, ReceivedLine& line);
// A mail-directory line whose fields start after `offset`.
void ParseDxMailLine(Kivo& kivo, const std::string& line, int offset);
// A talk line: its TO call becomes the line's sourceCall.
void ParseClusterTalk(Kivo& kivo, ReceivedLine& line);
// kind 0: a "User" line, 1: a "Location" line. Returns the position string
// stored for the user, empty when none.
std::string ParseClusterUserInfo(Kivo& kivo, ReceivedLine& line, int kind);

}  // namespace kivo
