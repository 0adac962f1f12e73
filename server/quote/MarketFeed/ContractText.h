// The two forms of a contract: its key text "EXCH|T|COMMODITY|CONTRACT" with
// the protocol letter, and the key record with the record letter.
#pragma once
#include <cstddef>
#include <string>

#include "korvane/ContractKey.h"

namespace marketfeed {

char ToRecordLetter(char protocolLetter);
char ToProtocolLetter(char recordLetter);

// Fills the 90-byte record (its 21-byte text left empty); false without any
// '|'. A part longer than 10 characters is cut to its place.
bool ParseContractText(const char* text, korvane::TContractSignKey* out);
// Writes at most outSize - 1 characters and a terminator.
void FormatContractText(const korvane::TContractSignKey& key, char* out, std::size_t outSize);
// The first 'C' (else the first 'P') splits contract, option type and strike.
bool SplitOptionCode(const char* text, char contract[11], char* optionType, char strike[11]);

// The display code of a contract code: the contract part for type letters
// T, V and W; else the commodity and the contract part, with '_' between
// them when the contract part does not begin with a digit (ZCE|F|AP|605
// gives AP605). False when the code has no '|' after its commodity.
bool DisplayCode(const std::string& code, std::string* out);

}  // namespace marketfeed
