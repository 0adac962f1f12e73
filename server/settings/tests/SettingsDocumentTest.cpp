// The settings document on disk and the settings blocks read from and
// written to it: fresh start, the shipped .pub, damaged files, the readers'
// defaults and clamps, and values that must survive their own save.
#include <sys/stat.h>

#include <cmath>

#include "SettingsTestSupport.h"

namespace settingsstore::test {
namespace {

// Nothing is written before Start(), so the .pri checked here has to come from the model itself.
// Its DESC element has no children, which means the values checked below are the readers' own
// defaults and not stored ones.
TEST_F(SettingsFixture, FreshStartCreatesAnEmptyDocumentAndServesDefaults) {
  Start();
  const std::string file = ReadFile(pri());
  // The comparison is byte for byte: the CRLF line ends, the space before the closing slash and
  // the declaration are all part of the expected file.
  EXPECT_EQ(file, "<?xml version=\"2.0\" encoding=\"gb2312\" ?>\r\n<DESC />\r\n");
  const auto quote = Block<TBaseQuoteCfg>(5);
  EXPECT_EQ(quote.cQuoteEnterOper, 1);
  EXPECT_EQ(quote.RightPixelValue, 4);
  // The unary plus passes EXPECT_EQ a promoted copy. gtest takes its arguments by const reference,
  // which cannot bind to a misaligned field of a packed struct, and a narrow integer would
  // otherwise be printed as a character.
  EXPECT_EQ(+quote.nBandRangeRatio, 15);
  EXPECT_EQ(+quote.nAverageCycle, 20);
  EXPECT_EQ(quote.cPanelStyle, 1);
  const auto trade = Block<TBaseTradeCfg>(0);
  EXPECT_EQ(+trade.uiCffexMinMatchNum, 1u);
  EXPECT_EQ(trade.bRecordTradeLog, 1);
  EXPECT_EQ(+trade.uiQueryFrequency, 2u);
  EXPECT_EQ(+trade.uiCoverCancelWaitTime, 100u);
  EXPECT_EQ(+trade.uiMarketToLimitType, 0u);
  const auto advanced = Block<TAdvancedCfg>(4);
  EXPECT_EQ(+advanced.uiOpenAssistSpaceSec, 3u);
  EXPECT_EQ(advanced.iOverPriceBaseType, 1);
  const auto tips = Block<TMessageTipCfg>(3);
  // Comparing the five flags as one vector shows all of them in a single failure message.
  EXPECT_EQ(std::vector<int>({tips.bMessageTip, tips.bErrorTip, tips.bOrderFailedTip, tips.bMatchedTip, tips.bSoundQueued}),
            std::vector<int>({1, 1, 1, 1, 0}));
  // A first start is a normal case, so creating the document must not log anything.
  EXPECT_TRUE(log.empty()) << log;
}

TEST_F(SettingsFixture, ShippedPubIsCopiedReadAndNeverWritten) {
  const std::string shipped =
      Document({{"QuoteConfig", "BaseQuoteCfg", "nAverageCycle", "INT", "30"},
                {"TradeSet", "BaseTradeCfg", "uiQueryFrequency", "INT", "7"}});
  WriteFile(pub(), shipped);
  Start();
  // Checked before any save: the .pri begins as an exact copy of the .pub, not as a document
  // parsed and written out again.
  EXPECT_EQ(ReadFile(pri()), shipped);
  EXPECT_EQ(+Block<TBaseQuoteCfg>(5).nAverageCycle, 30);
  EXPECT_EQ(+Block<TBaseTradeCfg>(0).uiQueryFrequency, 7u);

  // The block is read, changed in one field and handed back whole, because SetConfigBlock takes a
  // complete block. The save has to land in the .pri while the .pub keeps its bytes, including the
  // old value 30.
  TBaseQuoteCfg quote = Block<TBaseQuoteCfg>(5);
  quote.nAverageCycle = 45;
  model->SetConfigBlock(&quote, 5);
  EXPECT_EQ(ReadFile(pub()), shipped);
  TiXmlDocument saved;
  ASSERT_TRUE(saved.LoadFile(pri().c_str()));
  EXPECT_STREQ(FindConfig(saved, "QuoteConfig", "BaseQuoteCfg", "nAverageCycle")->Attribute("value"), "45");
}

TEST_F(SettingsFixture, MalformedPriIsSetAsideAndThePubServed) {
  // DESC and ConfigField are opened and never closed, so the parser fails at the end of the text.
  // The value 33 in the .pub differs from the default 20, so reading 33 proves that the .pub was
  // used.
  const std::string broken = "<?xml version=\"2.0\" encoding=\"gb2312\" ?>\r\n<DESC><ConfigField id=\"x\">\r\n";
  WriteFile(pri(), broken);
  WriteFile(pub(), Document({{"QuoteConfig", "BaseQuoteCfg", "nAverageCycle", "INT", "33"}}));
  Start();
  EXPECT_EQ(+Block<TBaseQuoteCfg>(5).nAverageCycle, 33);
  std::vector<std::string> aside;
  // The name carries a suffix after "broken-" that the test does not know, so the folder is
  // searched by prefix; rfind with position 0 matches only at the start of the name.
  for (const auto& e : std::filesystem::directory_iterator(root + "/config"))
    if (e.path().filename().string().rfind("SettingsStore.Default.pri.broken-", 0) == 0) aside.push_back(e.path());
  ASSERT_EQ(aside.size(), 1u);
  // The damaged text is kept unchanged under its new name, so a user's settings can still be
  // recovered by hand.
  EXPECT_EQ(ReadFile(aside[0]), broken);
  EXPECT_NE(log.find("XML error"), std::string::npos) << log;
  EXPECT_NE(log.find(" column "), std::string::npos) << log;

  // Saving must work again after the recovery. That the .pri loads and holds the new value shows
  // that a well-formed document has taken the place of the broken one.
  TMessageTipCfg tips = Block<TMessageTipCfg>(3);
  tips.bSoundFailed = 1;
  model->SetConfigBlock(&tips, 3);
  TiXmlDocument saved;
  ASSERT_TRUE(saved.LoadFile(pri().c_str())) << saved.ErrorDesc();
  EXPECT_STREQ(FindConfig(saved, "TradeSet", "MessageTipCfg", "bSoundFailed")->Attribute("value"), "1");
}

TEST_F(SettingsFixture, UnreadablePriIsNeverReplaced) {
  // Root reads a file of mode 000, so a folder in the file's place stands in
  // for an unreadable file there.
  const bool root = ::geteuid() == 0;
  // The stored 33 is neither the default 20 nor the 45 saved later, so each check below can tell
  // which source answered.
  const std::string kept = Document({{"QuoteConfig", "BaseQuoteCfg", "nAverageCycle", "INT", "33"}});
  if (root) {
    std::filesystem::create_directories(pri());
  } else {
    WriteFile(pri(), kept);
    ::chmod(pri().c_str(), 0);
  }
  Start();
  EXPECT_EQ(+Block<TBaseQuoteCfg>(5).nAverageCycle, 20);  // the default
  TBaseQuoteCfg quote = Block<TBaseQuoteCfg>(5);
  quote.nAverageCycle = 45;
  // This save may change only the copy in memory. Writing it out would replace settings that could
  // not be read with a document built from defaults.
  model->SetConfigBlock(&quote, 5);
  EXPECT_EQ(+Block<TBaseQuoteCfg>(5).nAverageCycle, 45);  // served from memory
  // Without root, the mode has to be restored before the test can read the file back and compare
  // it.
  if (root) {
    EXPECT_TRUE(std::filesystem::is_directory(pri()));
  } else {
    ::chmod(pri().c_str(), 0600);
    EXPECT_EQ(ReadFile(pri()), kept);
  }
  EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
}

// A file of zero bytes ends up as the same empty document that a fresh start creates, where a
// loader that only checks for existence would leave it without a root element.
TEST_F(SettingsFixture, EmptyPriIsRewritten) {
  WriteFile(pri(), "");
  Start();
  EXPECT_EQ(ReadFile(pri()), "<?xml version=\"2.0\" encoding=\"gb2312\" ?>\r\n<DESC />\r\n");
}

TEST_F(SettingsFixture, ReadersClampAndNarrowAsTheBlocksSay) {
  struct Case {
    const char* frequency;
    const char* wait;
    std::uint32_t wantFrequency, wantWait;
  };
  // An unusable frequency falls back to the default: 10 is accepted, while 11, 0 and -1 all give
  // 2. The wait time is clamped to 100..1000 instead: 99 becomes 100, 1001 becomes 1000 and 500
  // stays. The -5 ends at the upper bound, as it does when read as unsigned, where it is
  // 4294967291.
  const Case cases[] = {{"10", "99", 10, 100}, {"11", "1001", 2, 1000}, {"0", "500", 2, 500}, {"-1", "-5", 2, 1000}};
  for (const Case& c : cases) {
    // Each case begins from its own document, with nothing left over from the previous run.
    std::filesystem::remove(pri());
    WriteFile(pri(), Document({{"TradeSet", "BaseTradeCfg", "uiQueryFrequency", "INT", c.frequency},
                               {"TradeSet", "BaseTradeCfg", "uiCoverCancelWaitTime", "INT", c.wait},
                               {"QuoteConfig", "BaseQuoteCfg", "bShowPosLine", "INT", "5"},
                               {"QuoteConfig", "BaseQuoteCfg", "cPanelStyle", "INT", "300"},
                               {"QuoteConfig", "BaseQuoteCfg", "bPanelColumnar", "INT", "0"}}));
    Start();
    const auto trade = Block<TBaseTradeCfg>(0);
    EXPECT_EQ(+trade.uiQueryFrequency, c.wantFrequency) << c.frequency;
    EXPECT_EQ(+trade.uiCoverCancelWaitTime, c.wantWait) << c.wait;
    const auto quote = Block<TBaseQuoteCfg>(5);
    // A flag is normalised, so the stored 5 reads as 1.
    EXPECT_EQ(quote.bShowPosLine, 1);
    // This field is narrowed to a byte and not clamped: 300 - 256 = 44.
    EXPECT_EQ(quote.cPanelStyle, 44);
    EXPECT_EQ(quote.bPanelColumnar, 0);  // a stored 0 beats the default 1
  }
}

TEST_F(SettingsFixture, Package185ForcesMarketToLimitAndKeepsOverPriceProtect) {
  const std::string doc = Document({{"TradeSet", "BaseTradeCfg", "uiMarketToLimitType", "INT", "1"},
                                    {"TradeSet", "BaseTradeCfg", "iMarketToLimitPoint", "INT", "9"},
                                    {"TradeSet", "RiskControlCfg", "bOrderOverPriceProtect", "INT", "1"}});
  // The same stored values give opposite results. With the package, type 1 is overridden by 2 and
  // point 9 by 0, while the protect flag keeps its stored 1. Without it, type and point are read
  // as stored and the protect flag reads 0 although the document says 1.
  const struct {
    bool package185;
    unsigned type;
    int point, protect;
  } cases[] = {{true, 2, 0, 1}, {false, 1, 9, 0}};
  for (const auto& c : cases) {
    // The document is written again for each case, so the second one does not depend on what the
    // first run left on disk.
    WriteFile(pri(), doc);
    Start(c.package185);
    const auto trade = Block<TBaseTradeCfg>(0);
    EXPECT_EQ(+trade.uiMarketToLimitType, c.type) << c.package185;
    EXPECT_EQ(+trade.iMarketToLimitPoint, c.point) << c.package185;
    EXPECT_EQ(+Block<TRiskControlCfg>(2).bOrderOverPriceProtect, c.protect) << c.package185;
  }
}

TEST_F(SettingsFixture, ValuesSurviveTheirOwnSave) {
  // The stored flags are the reverse of what is saved later, so both Y to N and N to Y are
  // exercised.
  WriteFile(pri(), Document({{"TradeSet", "RiskControlCfg", "bStartFundAlert", "BOOL", "N"},
                             {"TradeSet", "RiskControlCfg", "bAlertOrder", "BOOL", "Y"},
                             {"TradeSet", "RiskControlCfg", "dMoneyRevenueRatio", "INT", "3"},
                             // kept as a text by an earlier build: read as the number
                             {"TradeSet", "RiskControlCfg", "dModeValue", "STRING", "2.5"}}));
  Start();
  EXPECT_EQ(+Block<TRiskControlCfg>(2).dMoneyRevenueRatio, 3.0);
  EXPECT_EQ(+Block<TRiskControlCfg>(2).dModeValue, 2.5);
  TRiskControlCfg risk = Block<TRiskControlCfg>(2);
  // These fractions show how the saved text is cut: 0.75, 0.1 and 1e-7 all become 0, and -1.5
  // becomes -1, which is truncation towards zero; rounding down would give -2.
  risk.dMoneyRetraceRatio = 0.75;
  risk.dMoneyRetraceNum = -1.5;
  risk.dModeValue = 0.1;
  risk.dMoneyRevenueRatio = 1e-7;
  risk.dBaseValue = 12.5;
  risk.bStartFundAlert = 1;
  risk.bAlertOrder = 0;
  // 4000000000 is above 2147483647, so passing through a signed 32-bit value on the way out or
  // back would change it.
  risk.uiGfexCancelNum = 4000000000u;
  model->SetConfigBlock(&risk, 2);
  TBaseQuoteCfg quote = Block<TBaseQuoteCfg>(5);
  quote.RightPixelValue = -3;
  model->SetConfigBlock(&quote, 5);
  TBaseTradeCfg trade = Block<TBaseTradeCfg>(0);
  trade.iCoverCoverTPrefer = 0xFFFF;
  model->SetConfigBlock(&trade, 0);

  TiXmlDocument saved;
  ASSERT_TRUE(saved.LoadFile(pri().c_str()));
  // The type is checked along with the text. dModeValue was loaded as STRING "2.5" and is now an
  // INT, while dBaseValue is written as a STRING with two decimals and so keeps its 12.5.
  const struct {
    const char *section, *id, *type, *value;
  } written[] = {
      {"RiskControlCfg", "dBaseValue", "STRING", "12.50"},   {"RiskControlCfg", "dMoneyRetraceRatio", "INT", "0"},
      {"RiskControlCfg", "bStartFundAlert", "BOOL", "Y"},    {"RiskControlCfg", "bAlertOrder", "BOOL", "N"},
      {"RiskControlCfg", "dMoneyRetraceNum", "INT", "-1"},   {"RiskControlCfg", "dModeValue", "INT", "0"},
      {"RiskControlCfg", "dMoneyRevenueRatio", "INT", "0"},  {"BaseTradeCfg", "iCoverCoverTPrefer", "INT", "65535"},
  };
  for (const auto& w : written) {
    TiXmlElement* e = FindConfig(saved, "TradeSet", w.section, w.id);
    ASSERT_NE(e, nullptr) << w.id;
    EXPECT_STREQ(e->Attribute("type"), w.type) << w.id;
    EXPECT_STREQ(e->Attribute("value"), w.value) << w.id;
  }
  EXPECT_STREQ(FindConfig(saved, "QuoteConfig", "BaseQuoteCfg", "RightPixelValue")->Attribute("value"), "-3");

  // The blocks are now loaded from the file, so the checks below see what was stored and not what
  // the model had in memory.
  Start();  // a restart
  const auto back = Block<TRiskControlCfg>(2);
  // The four ratios keep their whole part only (INT values).
  EXPECT_EQ(+back.dMoneyRetraceRatio, 0.0);
  EXPECT_EQ(+back.dMoneyRetraceNum, -1.0);
  EXPECT_EQ(+back.dModeValue, 0.0);
  EXPECT_EQ(+back.dMoneyRevenueRatio, 0.0);
  EXPECT_EQ(+back.dBaseValue, 12.5);
  EXPECT_EQ(+back.bStartFundAlert, 1);
  EXPECT_EQ(+back.bAlertOrder, 0);
  EXPECT_EQ(+back.uiGfexCancelNum, 4000000000u);
  EXPECT_EQ(+Block<TBaseQuoteCfg>(5).RightPixelValue, -3);
  EXPECT_EQ(+Block<TBaseTradeCfg>(0).iCoverCoverTPrefer, 0xFFFF);
  // The expected block gets the four truncated values, and the byte comparison then proves that
  // every other field came back unchanged, including those not checked by name.
  risk.dMoneyRetraceRatio = 0;
  risk.dMoneyRetraceNum = -1;
  risk.dModeValue = 0;
  risk.dMoneyRevenueRatio = 0;
  EXPECT_EQ(std::memcmp(&back, &risk, sizeof risk), 0);
}

TEST_F(SettingsFixture, GbkTextsAndOtherElementsSurviveAWrite) {
  // These bytes are not valid UTF-8, so any conversion or escaping on load or save would alter
  // them.
  const std::string gbk = "\xC9\xCF\xBA\xA3";  // two GBK characters
  // The extra element is no settings block. A save must carry it along with its child, because the
  // document is rewritten as a whole.
  WriteFile(pri(), Document({{"TradeSet", "BaseTradeCfg", "uiHedge", "INT", "1"}},
                            "<ConfigField id=\"Other\" name=\"" + gbk + "\"><Note text=\"" + gbk + "\" /></ConfigField>\r\n"));
  Start();
  TBaseTradeCfg trade = Block<TBaseTradeCfg>(0);
  trade.uiHedge = 3;
  model->SetConfigBlock(&trade, 0);
  const std::string file = ReadFile(pri());
  EXPECT_NE(file.find("name=\"" + gbk + "\""), std::string::npos);
  EXPECT_NE(file.find("<Note text=\"" + gbk + "\" />"), std::string::npos);
  // The layout is fixed too: CRLF line ends and four more spaces for each level, so a saved file
  // stays comparable with earlier ones.
  EXPECT_NE(file.find("\r\n    <ConfigField id=\"TradeSet\">\r\n        <ConfigSection id=\"BaseTradeCfg\">\r\n"
                      "            <Config id=\"uiHedge\" type=\"INT\" value=\"3\" />\r\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(file.find("\n\n"), std::string::npos);
}

TEST_F(SettingsFixture, BlockChangesAreAnnouncedAsTheBlockTypeSays) {
  Start();
  // Start() has already announced every block, so the record is cleared before counting. The lock
  // is the listener's own.
  auto reset = [&] {
    std::lock_guard<std::mutex> lock(listener.mutex);
    listener.blocks.clear();
  };
  reset();
  // Type 3 unchanged: no push, the section is still written.
  const TMessageTipCfg tips = Block<TMessageTipCfg>(3);
  model->SetConfigBlock(&tips, 3);
  EXPECT_TRUE(listener.blocks.empty());
  TiXmlDocument saved;
  ASSERT_TRUE(saved.LoadFile(pri().c_str()));
  EXPECT_NE(FindConfig(saved, "TradeSet", "MessageTipCfg", "bSoundMessage"), nullptr);
  // Type 0 is always pushed.
  const TBaseTradeCfg trade = Block<TBaseTradeCfg>(0);
  model->SetConfigBlock(&trade, 0);
  // The second save changes nothing and still counts, giving the two pushes expected below.
  model->SetConfigBlock(&trade, 0);
  EXPECT_EQ(listener.blocks.size(), 2u);
  // Only a change of byte 48 makes the quote source re-resolve.
  reset();
  TBaseQuoteCfg quote = Block<TBaseQuoteCfg>(5);
  quote.bSolidLine = 1;
  // This save alters the block but leaves byte 48 alone, so it is announced to the listener
  // without touching the quote source.
  model->SetConfigBlock(&quote, 5);
  EXPECT_EQ(feed.resubscribed.load(), 0);
  quote.cQuoteReferType = 2;
  model->SetConfigBlock(&quote, 5);
  // A repeat of the same block: of the three type 5 saves since the reset, only the two that
  // changed something are pushed, and only one resubscribes.
  model->SetConfigBlock(&quote, 5);
  EXPECT_EQ(feed.resubscribed.load(), 1);
  ASSERT_EQ(listener.blocks.size(), 2u);
  // Byte 48 of the pushed block is cQuoteReferType, so the listener receives the new value and not
  // the one before the save.
  EXPECT_EQ(listener.blocks[1].second[48], 2);
  // Block types run from 0 to 5; 6 is refused.
  EXPECT_FALSE(model->SetConfigBlock(&quote, 6));
}

TEST_F(SettingsFixture, LoadAllAnnouncesEveryBlockAndEachFilledList) {
  Start();
  std::vector<int> types;
  for (const auto& b : listener.blocks) types.push_back(b.first);
  // The order matters as well as the set: each block is announced once, in ascending type.
  EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(listener.lists, (std::vector<int>{1, 2, 3}));  // the lists with their "Default" rows
  // The spread notice comes once even though no spread has been added.
  EXPECT_EQ(listener.spreads.load(), 1);
}

}  // namespace
}  // namespace settingsstore::test
