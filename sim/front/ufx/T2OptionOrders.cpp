// The stock-option counter's own order functions of a UFX session: the
// exercise 338011 with "entrust_oc" 'X' (the exchange's exec order), the
// request for quote 338015, the two-sided quote 338219 by the option's code
// text, and the offset setting 338225 and its cancel 338226 (the exchange's
// self-close settings). The other functions are the futures counter's
// (T2Orders.cpp), the cancels 338206 and 338220 among them.
#include <cstdio>
#include <cstring>

#include "T2Session.h"

namespace simfront {

namespace {

template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// The counter's offset letter and hedge digit as the exchange's flags.
char OffsetFlagOf(const std::string& oc) { return oc == "O" ? '0' : oc == "4" ? '3' : '1'; }
char HedgeFlagOf(const std::string& h) { return h == "1" ? '3' : h == "2" ? '2' : '1'; }

}  // namespace

std::string T2Session::OptionIdOf(const std::string& text) {
  // The numeric id, or the code text of the option's key (510050M2306C02700,
  // the fund's digits, M, the month, the kind, the strike), whose listed
  // form is 510050C2306M02700.
  auto catalog = exchange_.Listed();
  if (catalog->Find(text) != nullptr) return text;
  std::string listed = text;
  if (listed.size() > 11 && listed[6] == 'M' && (listed[11] == 'C' || listed[11] == 'P')) {
    listed[6] = listed[11];
    listed[11] = 'M';
  }
  for (const InstrumentSpec& i : catalog->instruments)
    if (i.isOption() && sim::FieldText(i.record.InstrumentCode) == listed) return sim::FieldText(i.record.InstrumentID);
  return text;
}

bool T2Session::OptionOrder(int32_t handle, int function, const ufx::Dataset& fields) {
  auto acc = settings_.accounts.find(user_);
  const std::string broker = acc != settings_.accounts.end() ? acc->second.brokerId : std::string();
  switch (function) {
    case 338011: {
      if (fields.Text(0, "entrust_oc") != "X") return false;  // the plain orders: T2Orders.cpp
      CThostFtdcInputExecOrderField in{};
      SetText(in.BrokerID, broker);
      SetText(in.InvestorID, user_);
      SetText(in.UserID, user_);
      SetText(in.InstrumentID, OptionIdOf(fields.Text(0, "option_code")));
      const std::string reference = fields.Text(0, "entrust_reference");
      SetText(in.ExecOrderRef, reference);
      in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
      in.ActionType = '1';
      in.OffsetFlag = '1';
      in.HedgeFlag = '1';
      in.CloseFlag = '0';
      return PlaceOther(handle, function, sim::Msg::ReqExecOrderInsert, sim::Msg::OnRspExecOrderInsert, &in,
                        sizeof in, reference, "entrust_reference", "entrust_no");
    }
    case 338015: {
      CThostFtdcInputForQuoteField in{};
      SetText(in.BrokerID, broker);
      SetText(in.InvestorID, user_);
      SetText(in.UserID, user_);
      SetText(in.InstrumentID, OptionIdOf(fields.Text(0, "option_code")));
      return PlaceOther(handle, function, sim::Msg::ReqForQuoteInsert, sim::Msg::OnRspForQuoteInsert, &in, sizeof in,
                        "", "forquote_reference", "entrust_no");
    }
    case 338219: {
      CThostFtdcInputQuoteField in{};
      SetText(in.BrokerID, broker);
      SetText(in.InvestorID, user_);
      SetText(in.UserID, user_);
      SetText(in.InstrumentID, OptionIdOf(fields.Text(0, "option_code")));
      const std::string reference = fields.Text(0, "quote_reference");
      SetText(in.QuoteRef, reference);
      in.BidPrice = std::strtod(fields.Text(0, "buy_quote_price").c_str(), nullptr);
      in.BidVolume = std::atoi(fields.Text(0, "buy_quote_amount").c_str());
      in.BidOffsetFlag = OffsetFlagOf(fields.Text(0, "buy_entrust_oc"));
      in.BidHedgeFlag = HedgeFlagOf(fields.Text(0, "buy_hedge_type"));
      in.AskPrice = std::strtod(fields.Text(0, "sell_quote_price").c_str(), nullptr);
      in.AskVolume = std::atoi(fields.Text(0, "sell_quote_amount").c_str());
      in.AskOffsetFlag = OffsetFlagOf(fields.Text(0, "sell_entrust_oc"));
      in.AskHedgeFlag = HedgeFlagOf(fields.Text(0, "sell_hedge_type"));
      SetText(in.ForQuoteSysID, fields.Text(0, "forquote_confirm_id"));
      return PlaceOther(handle, function, sim::Msg::ReqQuoteInsert, sim::Msg::OnRspQuoteInsert, &in, sizeof in,
                        reference, "quote_reference", "quote_no");
    }
    case 338225:
    case 338226: {
      // One setting per option and type: the session keeps the reference
      // it gave it, which the cancel names.
      const std::string id = OptionIdOf(fields.Text(0, "option_code"));
      const std::string type = fields.Text(0, "offset_type");
      const std::string key = id + "|" + type;
      int error = 0;
      std::string text;
      auto run = [&](sim::Msg msg, sim::Msg answer, const void* record, uint32_t size) {
        for (const Captured& c : AskBytes(msg, record, size))
          if (c.msg == answer && c.hasRsp && c.rsp.ErrorID != 0) {
            error = c.rsp.ErrorID;
            text = sim::FieldText(c.rsp.ErrorMsg);
          }
      };
      if (function == 338225) {
        int number;
        {
          std::lock_guard<std::mutex> g(mutex_);
          number = ++offsetCount_;
        }
        char reference[13];
        std::snprintf(reference, sizeof reference, "%012d", number);
        CThostFtdcInputOptionSelfCloseField in{};
        SetText(in.BrokerID, broker);
        SetText(in.InvestorID, user_);
        SetText(in.UserID, user_);
        SetText(in.InstrumentID, id);
        SetText(in.OptionSelfCloseRef, reference);
        in.Volume = std::atoi(fields.Text(0, "entrust_amount").c_str());
        in.HedgeFlag = '1';
        in.OptSelfCloseFlag = type == "2" ? '3' : type == "1" ? '2' : '1';
        SetText(in.ExchangeID, fields.Text(0, "exchange_type") == "2" ? "SZSE" : "SSE");
        run(sim::Msg::ReqOptionSelfCloseInsert, sim::Msg::OnRspOptionSelfCloseInsert, &in, sizeof in);
        if (error == 0) {
          std::lock_guard<std::mutex> g(mutex_);
          offsetSettings_[key] = reference;
        }
        if (error != 0) {
          Answer(handle, function, error, text);
        } else {
          Answer(handle, function, 0, "", {{{"entrust_no", std::to_string(number)}, {"entrust_status", "2"}}});
        }
        return true;
      }
      std::string reference;
      {
        std::lock_guard<std::mutex> g(mutex_);
        auto it = offsetSettings_.find(key);
        if (it != offsetSettings_.end()) reference = it->second;
      }
      CThostFtdcInputOptionSelfCloseActionField a{};
      SetText(a.BrokerID, broker);
      SetText(a.InvestorID, user_);
      SetText(a.UserID, user_);
      SetText(a.InstrumentID, id);
      SetText(a.OptionSelfCloseRef, reference);
      a.FrontID = settings_.ufxFrontId;
      a.SessionID = session_ ? session_->sessionId : 0;
      a.ActionFlag = '0';
      run(sim::Msg::ReqOptionSelfCloseAction, sim::Msg::OnRspOptionSelfCloseAction, &a, sizeof a);
      Answer(handle, function, error, text);
      return true;
    }
    default: return false;
  }
}

}  // namespace simfront
