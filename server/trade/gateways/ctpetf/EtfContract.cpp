#include "EtfContract.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace ctpetf {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;

char hedge_to_local(char ctpHedge) {
  switch (ctpHedge) {
    case '1': return 'T';
    case '2': return 'S';
    case '3': return 'B';
    case '4': return 'R';
    default: return 'N';
  }
}

char hedge_to_ctp(char hedge) {
  switch (hedge) {
    case 'T': return '1';
    case 'S': return '2';
    case 'B': return '3';
    case 'R': return '4';
    default: return 0;
  }
}

std::string board_of(std::string_view exchange, std::string_view code) {
  if (code.empty() || code.size() > 6) return {};
  char first = code[0], second = code.size() > 1 ? code[1] : 0, third = code.size() > 2 ? code[2] : 0;
  if (exchange == "SSE") {
    switch (first) {
      case '0': return second == '0' ? "INDEX" : "TRBONDS";
      case '1': return "BONDS";
      case '2': return "REPO";
      case '5': return "FUNDS";
      case '6': return "ASHARES";
      case '7': return "NTRADE";
      case '9': return "BSHARES";
      default: return {};
    }
  }
  if (exchange != "SZSE") return {};
  switch (first) {
    case '0':
      if (second == '0') return third == '2' ? "SMESHARES" : "ASHARES";
      return {};
    case '1':
      if (second == '0') return "TRBONDS";
      if (second == '1' || second == '2' || second == '3') return "BONDS";
      if (second == '5' || second == '6' || second == '8') return "FUNDS";
      return {};
    case '2':
      if (second == '0') return "BSHARES";
      if (second == '2') return "BONDS";
      return {};
    case '3':
      if (second == '0' || second == '7' || second == '8') return "CHSHARES";
      if (second == '6') return "NTRADE";
      if (second == '9') return "INDEX";
      return {};
    default: return {};
  }
}

bool stock_to_local(std::string_view code, SingleLeg& record) {
  std::string board = board_of(field_text(record.ExchangeNo), code);
  if (board.empty()) return false;
  copy_field(record.CommodityNo, board);
  copy_field(record.ContractNo, code);
  record.CommodityType = 'T';
  return true;
}

void EtfContracts::AddInstrument(const CThostFtdcInstrumentField& instrument) {
  std::string id(field_text(instrument.InstrumentID));
  if (id.empty()) return;
  std::string code;
  for (char c : field_text(instrument.InstrumentCode))
    if (c != ' ') code += c;
  std::unique_lock<std::shared_mutex> guard(lock_);
  instruments_[id] = instrument;
  if (!code.empty()) codes_[code] = id;
}

bool EtfContracts::FindInstrument(std::string_view instrumentId, CThostFtdcInstrumentField* out) const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  auto it = instruments_.find(std::string(instrumentId));
  if (it == instruments_.end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

std::string EtfContracts::IdOfCode(std::string_view code) const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  auto it = codes_.find(std::string(code));
  return it == codes_.end() ? std::string() : it->second;
}

std::vector<CThostFtdcInstrumentField> EtfContracts::Instruments() const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  std::vector<CThostFtdcInstrumentField> out;
  out.reserve(instruments_.size());
  for (const auto& entry : instruments_) out.push_back(entry.second);
  return out;
}

size_t EtfContracts::InstrumentCount() const {
  std::shared_lock<std::shared_mutex> guard(lock_);
  return instruments_.size();
}

void EtfContracts::leg_to_local(std::string_view sign, std::string_view ctpExchange, std::string_view instrumentId,
                                SingleLeg& record) {
  record.CallOrPutFlag = 'N';
  copy_field(record.Sign, sign);
  copy_field(record.ExchangeNo, ctp::exchange_to_local(ctpExchange));
  if (instrumentId.empty()) return;
  if (stock_to_local(instrumentId, record)) return;
  CThostFtdcInstrumentField instrument;
  if (!FindInstrument(instrumentId, &instrument)) return;
  std::string code(field_text(instrument.InstrumentCode));
  // An option's code text begins with its underlying's six digits.
  std::string letters = code.substr(0, 6);
  if (letters.empty()) return;
  if (!ctpExchange.empty()) exchanges_.Set(letters, std::string(ctpExchange));
  std::string rest = code.substr(letters.size());
  if (rest.size() > 80) rest.resize(80);
  if (rest.find_first_of("CP") != std::string::npos) {
    record.CommodityType = 'O';
    bool szse = field_text(record.ExchangeNo) == "SZSE";
    char callPut = 0, month[5] = {}, flag = 0;
    int strike = 0;
    int got = std::sscanf(rest.c_str(), szse ? "%c%4s%c%6d" : "%c%4s%c%5d", &callPut, month, &flag, &strike);
    if (got >= 1) record.CallOrPutFlag = callPut;
    if (got >= 2) copy_field(record.ContractNo, month);
    if (got >= 3) letters += flag;
    copy_field(record.StrikePrice, format_text(szse ? "%06d" : "%05d", got >= 4 ? strike : 0));
  } else {
    record.CommodityType = 'F';
    copy_field(record.ContractNo, std::string_view(rest).substr(0, 10));
  }
  gateway::upper_ascii(letters);
  copy_field(record.CommodityNo, std::string_view(letters).substr(0, 10));
}

bool EtfContracts::contract_to_local(std::string_view sign, std::string_view ctpExchange,
                                     std::string_view instrumentId, TwoLeg& record, const ctp::LogLine& log) {
  SingleLeg first;
  std::memcpy(&first, &record, sizeof first);
  if (instrumentId.find('&') == std::string_view::npos) {
    leg_to_local(sign, ctpExchange, instrumentId, first);
    std::memcpy(&record, &first, sizeof first);
    record.CallOrPutFlag2 = 'N';
    return true;
  }
  size_t blank = instrumentId.find(' ');
  std::string_view name = blank == std::string_view::npos ? instrumentId : instrumentId.substr(blank + 1);
  std::vector<std::string> legs;
  gateway::split_text(name, "&", legs);
  auto where = [] { return format_text(" at %s(%d): func %s", "ctpetf_trade", __LINE__, "CtpetfTrade::contract_to_local"); };
  if (legs.size() < 2) {
    if (log) log(format_text("spreda split error, code: %s split: %c", std::string(name).c_str(), '&') + where());
    return false;
  }
  leg_to_local(sign, ctpExchange, legs[0], first);
  SingleLeg second{};
  leg_to_local(sign, ctpExchange, legs[1], second);
  std::memcpy(&record, &first, sizeof first);
  copy_field(record.ContractNo2, field_text(second.ContractNo));
  copy_field(record.StrikePrice2, field_text(second.StrikePrice));
  record.CallOrPutFlag2 = second.CallOrPutFlag;
  if (record.CommodityType != 'O' && log)
    log(format_text("unvalid contract in ctpclassicgateway, code: %s", std::string(instrumentId).c_str()) + where());
  return true;
}

namespace {

std::string zero_padded(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), '0');
  out += text;
  return out;
}

}  // namespace

std::string EtfContracts::contract_to_ctp(const TwoLeg& r) const {
  std::string text, text2;
  if (r.CommodityType == 'O') {
    std::string underlying(field_text(r.CommodityNo));
    char flag = 'M';
    if (underlying.size() > 6) {
      flag = underlying.back();
      underlying.pop_back();
    }
    std::string month(field_text(r.ContractNo1)), strike(field_text(r.StrikePrice1));
    // A single leg carries 'N' (or nothing) as its second option letter.
    bool pair = r.CallOrPutFlag2 != 'N' && r.CallOrPutFlag2 != 0 && !strike.empty() && !month.empty();
    if (!pair) {
      text = zero_padded(underlying, 6) + r.CallOrPutFlag1 + zero_padded(month, 4) + flag + zero_padded(strike, 5);
    } else {
      text = underlying + r.CallOrPutFlag1 + zero_padded(month, 4) + flag + zero_padded(strike, 5);
      text2 = underlying + r.CallOrPutFlag2 + zero_padded(field_text(r.ContractNo2), 4) + flag +
              zero_padded(field_text(r.StrikePrice2), 5);
    }
  } else if (r.CommodityType == 'T') {
    text = std::string(field_text(r.ContractNo1));
  } else {
    return {};
  }
  std::string id = IdOfCode(text);
  if (!id.empty()) text = id;
  if (!text2.empty()) {
    std::string id2 = IdOfCode(text2);
    if (!id2.empty()) text += "&" + id2;
  }
  if (text.size() > 200) text.resize(200);
  return text;
}

std::string EtfContracts::leg_to_ctp(const SingleLeg& record) const {
  TwoLeg pair{};
  std::memcpy(&pair, &record, sizeof record);
  pair.CallOrPutFlag2 = 'N';
  return contract_to_ctp(pair);
}

bool write_instrument_list(const std::string& path, const std::string& tradingDay, EtfContracts& contracts,
                           std::string_view sign) {
  {
    std::ifstream in(path, std::ios::binary);
    std::string first;
    if (in && std::getline(in, first)) {
      if (first.size() > 100) first.resize(100);
      if (!tradingDay.empty() && first.find(tradingDay) != std::string::npos) return true;
    }
  }
  if (!gateway::make_dirs(path)) return false;
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << tradingDay << '\n';
    for (const CThostFtdcInstrumentField& instrument : contracts.Instruments()) {
      if (instrument.InstrumentCode[0] == 0) continue;
      SingleLeg leg{};
      contracts.leg_to_local(sign, field_text(instrument.ExchangeID), field_text(instrument.InstrumentID), leg);
      std::string line = gateway::leg_code(leg) + "," + std::string(field_text(instrument.InstrumentID)) + "\n";
      if (line.size() > 100) continue;  // no code of the front comes near; a longer line would break the reader
      out << line;
    }
    out.flush();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

std::string option_position_no(char commodityType, std::string_view date, std::string_view tradeId,
                               std::string_view userNo, std::string_view code, char direct, char hedge) {
  std::string day = gateway::trimmed(date), trade = gateway::trimmed(tradeId);
  std::string user(userNo), contract(code);
  std::string out = trade.size() < 9 ? format_text("%c%8s%8s %s %s %c %c", commodityType, day.c_str(), trade.c_str(),
                                                   user.c_str(), contract.c_str(), direct, hedge)
                                     : format_text("%c%16s %s %s %c %c", commodityType, trade.c_str(), user.c_str(),
                                                   contract.c_str(), direct, hedge);
  if (out.size() > 50) out.resize(50);
  return out;
}

}  // namespace ctpetf
