/*
 * Builds one test's private installation around the plug-in's real start-up, and supplies the
 * probes with which tests read back pixels and messages. SetUp makes the folder and the main form,
 * Start hands the fakes to the loader and runs the start-up, and TearDown resets the program
 * before the form is closed and the folder deleted. Start must come after SetUp. Settings made
 * later go in by the route a running program uses: stored in a fake first, then announced.
 */
#include "ClickTraderFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "LangTable.h"
#include "LinkText.h"
#include "MouseLogic.h"
#include "Startup.h"
#include "Globals.h"
#include "TestForms.h"

namespace clicktest {

namespace fs = std::filesystem;

// Twice: a reader thread's notice reaches a panel's form through the
// dispatcher's own message, a post that posts again.
void Pump() {
  vorntest::RunUntilIdle();
  vorntest::RunUntilIdle();
}

// Scans the rectangle once for the inked pixels and their bounding box, then walks only the box's
// outer columns to tell an outline from a real glyph.
GlyphInk InkOfGlyph(VLForm* form, const D2D_RECT_F& rect, const D3DCOLORVALUE& back) {
  GlyphInk ink;
  // The bounds start inverted, so the first inked pixel sets all four.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  auto inked = [&](int x, int y) { return !vorntest::ColorNear(vorntest::Pixel(form, x, y), back, 40); };
  for (int y = int(rect.top); y < int(rect.bottom); ++y)
    for (int x = int(rect.left); x < int(rect.right); ++x)
      if (inked(x, y)) {
        ++ink.pixels;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  // Ink less than six rows high is too flat to judge as a box; it keeps its pixel count and stays
  // unboxed.
  if (ink.pixels == 0 || bottom - top < 5) return ink;
  const int height = bottom - top + 1;
  int leftColumn = 0, rightColumn = 0;
  for (int y = top; y <= bottom; ++y) {
    leftColumn += inked(left, y) ? 1 : 0;
    rightColumn += inked(right, y) ? 1 : 0;
  }
  // Whole-number form of "at least 80 percent": with a height of 12 the limit is 96, so 10 inked
  // rows pass (100) and 9 do not (90).
  ink.boxed = leftColumn * 10 >= height * 8 && rightColumn * 10 >= height * 8;
  return ink;
}

D2D_RECT_F OnForm(VLCtrl* owner, const D2D_RECT_F& local) {
  float x = 0, y = 0;
  owner->GetFormPos(x, y);
  return {x + local.left, y + local.top, x + local.right, y + local.bottom};
}

RecordingSink::~RecordingSink() {
  clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
  // The inner loop repeats because one sink may be registered several times under an id; a
  // registration left behind would point at a destroyed sink.
  for (int id = 0; id < 8; ++id)
    while (logic.IsRegistered(id, this)) logic.UnregisterClient(id, this);
}

void RecordingSink::OnMessage(int msg, std::int64_t w, std::int64_t l) {
  Got g{msg, w, l, {}, {}, {}};
  using clicktrader::LinkCommand;
  // For these messages l is the address of a record, so it is copied now; a zero l leaves the
  // command empty.
  if ((msg == clicktrader::kMsgContractSelected || msg == clicktrader::kMsgDepthClick ||
       msg == clicktrader::kMsgComboContract || msg == clicktrader::kMsgOrderError) &&
      l != 0 && readsCommands)
    g.command = *reinterpret_cast<const LinkCommand*>(l);
  if (msg >= clicktrader::kMsgLotParam && msg <= clicktrader::kMsgOverpriceParam && l != 0) {
    const auto* p = reinterpret_cast<const clicktrader::TradeParamRecord*>(l);
    g.commodity = p->commodity;
    // Copies 20 bytes, which relies on value1 starting five adjacent 32-bit fields.
    std::memcpy(g.values, &p->value1, sizeof g.values);
  }
  // Recorded before the callback runs, so a callback that looks at got finds its own message
  // there.
  got.push_back(g);
  if (onMessage) onMessage(msg);
}

std::vector<RecordingSink::Got> RecordingSink::Of(int msg) const {
  std::vector<Got> out;
  for (const Got& g : got)
    if (g.msg == msg) out.push_back(g);
  return out;
}

void ClickTraderTest::SetUp() {
  vorntest::Prepare();
  // Process id and test name together keep parallel runs and neighbouring cases out of each
  // other's files.
  folder_ = vorntest::InstallDir() + "/ct-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/config");
  fs::create_directories(folder_ + "/log");
  // Each case's installation holds the built icon font, so that drawn
  // panels and windows show their glyphs as the shipped installation does.
  std::error_code ignored;
  // A font that cannot be copied does not fail the set-up; glyph checks then find no real ink.
  fs::copy_file(CLICKTRADER_ICON_FONT, folder_ + "/config/iconfont.ttf", ignored);
  clicktrader::SetProgramFolder(folder_);
  clicktrader::ResetForTest();
  mainForm_ = new VLForm(nullptr);
  mainForm_->SetPos(100, 50);
  mainForm_->SetSize(1400, 900);
  shell_.mainForm = mainForm_;
  lang_.texts[640] = L"Click Order Window";
}

void ClickTraderTest::Start(bool withShell) {
  loader_.apis[L"LangPack"] = static_cast<ILangPack*>(&lang_);
  loader_.apis[L"ClientLink"] = link_.Api();
  loader_.apis[L"FuncPanels"] = panels_.Api();
  loader_.apis[L"TradeViews"] = views_.Api();
  loader_.apis[L"AutoOrder"] = autoOrder_.Api();
  if (withShell) loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
  clicktrader::StartClickTrader(&loader_);
  started_ = true;
}

// The queue is drained before the reset, after it and after the close, so that messages posted by
// one step are handled while the next step's objects still exist.
void ClickTraderTest::TearDown() {
  Pump();
  clicktrader::ResetForTest();
  Pump();
  mainForm_->Close();
  Pump();
  fs::remove_all(folder_);
}

std::string ClickTraderTest::ConfigFile(const std::string& name) const { return folder_ + "/config/" + name; }

void ClickTraderTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(ConfigFile(name), std::ios::binary) << bytes;
}

std::string ClickTraderTest::ReadFile(const std::string& name) const {
  std::ifstream in(ConfigFile(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fields set by earlier calls stay set, since block0_ is kept between calls. Width 1 keeps the low
// byte (0x1234 stores 0x34); another width writes two bytes.
void ClickTraderTest::SetBlock0(int offset, std::uint16_t value, int width) {
  if (width == 1) block0_[offset] = static_cast<std::uint8_t>(value);
  else std::memcpy(block0_ + offset, &value, 2);
  // Stored before the push, so code that asks for the block on being notified gets the new bytes.
  link_.SetConfigBlock(0, block0_, sizeof block0_);
  auto* spi = static_cast<korvane::IConfigSpi*>(&clicktrader::GetMouseGlobals().configSpi);
  link_.PushFromThread([&] { spi->OnConfigBlock(0, block0_); });
}

void ClickTraderTest::UseShippedTexts(int type) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  lang_.texts.clear();
  // Numbers without a text are left out, so the language double answers them with "#<n>" and a gap
  // stays visible.
  for (int number = 0; number < 1200; ++number)
    if (const wchar_t* text = table.Text(base, number, type); text != nullptr && *text != 0)
      lang_.texts[number] = text;
  clicktrader::GetMouseGlobals().languageId = type == 2 ? 1033 : type == 1 ? 1028 : 2052;
}

void ClickTraderTest::UseSkin(int skin) {
  // The id changes before the event, so a handler that asks the shell for the skin already gets
  // the new one.
  shell_.skinId = skin;
  clicktrader::GetMouseGlobals().frameEvent.OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
}

}  // namespace clicktest
