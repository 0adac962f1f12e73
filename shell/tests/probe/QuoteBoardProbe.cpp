// "qb plates": the plate classes QuoteBoard's factory gives ("qb plates
// <count> <id,id,...>"); "qb block5 <n>": block 5 with its Enter operation
// (byte 3) set to n, handed to ClientLink ("qb block5 <result>");
// "qb glyph": a tool-bar button with drawing tool 0's glyph, alone on bar 0
// ("qb glyph <result>"); "qb glyphink": how that glyph shows on the main
// window: the font family the desktop draws it from, the box (width, height)
// and count of its ink as presented, then the same of the glyph drawn
// alone from "iconfont" at the button's size ("qb glyphink <family> <w> <h>
// <count> ref <w> <h> <count>", "qb glyphink none" without the button).
// "qb charttoolbar <n> <tool type>": chart n shows that drawing tool alone
// on bar 0 with the same glyph, as a confirmed draw-tools setting dialog
// has it ("qb charttoolbar <tools applied>"); "qb toolbutton": the centre
// of that button on the main form, in DIPs ("qb toolbutton <x> <y>", "qb
// toolbutton none" until it shows).
// A quote grid from the factory on a form of its own (900 x 480): "qb grid
// <group> <plate key>" opens the plate ("qb grid <rows> <code,...>");
// "qb gridrows" lists its rows from the selected one on, wrapping ("qb
// gridrows <rows> <code,...>");
// "qb gridclick <x> <y> <button>" and "qb gridkey <vkey> <alt 0|1>" are real
// input on the form ("qb gridclick", "qb gridkey"); "qb gridselected" the
// selected contract ("qb gridselected <code>"); "qb gridplate" its plate's
// key ("qb gridplate <key>"); "qb gridwindows" the number
// of shown windows ("qb gridwindows <n>").
// What the grid shows, through QuoteBoard's readout entry points:
// "qb gridorder" its rows in order and the sort answer they follow ("qb
// gridorder <code,...>[ answer <code=value,...>]"); "qb gridcell <row>
// <field>" the text drawn in a page row under a field's column ("qb
// gridcell <text>", "qb gridcell none" without that column); "qb gridpng
// <path>" saves the grid's form as presented ("qb gridpng 1" or "0").
// A quote panel from the factory on a form of its own (400 x 640): "qb
// panel <contract> <levels>" shows that contract ("qb panel 1", "qb panel
// 0" for a contract ClientLink does not list); "qb panelstate" what it
// holds ("qb panelstate last=<text> ask1=<price>/<qty> bid1=... ticks=<n>
// tick0=<price>/<volume> outer=<text> inner=<text>"); "qb panelpng <path>"
// as "qb gridpng".
// The hot-spot plate in a grid facade of its own on a form of 1340 x 760:
// "qb hotspot" opens the futures' SHFE plate on it first ("qb hotspot
// opened"), then clicks its plate tabs one a command, left to right, until
// it shows the hot-spot plate ("qb hotspot clicked <n>", "qb hotspot 1
// HOTSPOT", "qb hotspot 0 <key> tabs <n>" when no tab gave it; "none"
// without a facade); "qb hotspotpanels" what its panels and ranked rows
// show ("qb hotspotpanels rows=<n> markets=<contract>:<amount>,...
// pairs=<commodity key>:<amount>,... bars=<name>:<amount>,...
// ranked=<contract>:<amount>:<code>,...", an amount without value "-");
// "qb hotspotorder" as "qb gridorder"; "qb hotspotpng <path>" as "qb
// gridpng".
// "qb gridselect <code>" selects a contract's row as SelectContract
// does ("qb gridselect 1", "0" when the grid has no such row); "qb gridmenu
// <id>" runs the grid's pop-up command as its menu item does ("qb gridmenu
// 1", "-1" without a grid).
// The contract picker over the main form, with FuncPanels' dialog: "qb
// picker" fills it and runs it modally ("qb picker 1" once it is up, "0"
// without a dialog or while one runs, "none" without the entry point; "qb
// picker closed" when it has closed); "qb pickertree" its tree ("qb
// pickertree nodes=<nodes the dialog's tree shows> <level>:<key>:<label
// shown>,...", "none" without a running picker); "qb pickerclose" presses
// Escape on it ("qb pickerclose 1", "0" without one).
// The option-strategy panel from the factory (700 x 600), fed by the
// probe's option chain: "qb strategy <series> <underlying last>
// <kind>:<contract>:<premium>:<quantity>,..." hands it those legs on that
// series, each at the strike ClientLink lists for the contract, and answers
// with what the panel holds at each of the series' strikes (ascending) and
// at the underlying's price, then ClientLink's own price of each leg there
// with the panel's volatility and day offset: "qb strategy prices=<x>,...
// <panel's state> model=<leg 0 at each price>,...;<leg 1 ...>" ("qb
// strategy none" when the series or a contract is not listed); "qb
// strategypng <path>" as "qb gridpng".
// Charts from the factory, each on a form of its own (660 x 400): "qb chart
// <contract> <period kind> <length> <chart kind> <zoom level>" shows that
// contract and announces it ("qb chart <n> <page key>", n counting the
// probe's charts from 0; "qb chart none" for a contract ClientLink does not
// list); "qb chartstate <n>" what chart n holds after a paint ("qb
// chartstate bars=<n> newest=<date>/<close> prev=... kind=... period=...
// key=... day=<date> minutes=<n> cross=<0|1> cursor=<bar> last=<bar>
// crosstime=<label> quote=<0|1> lastbar=<stamp>/<close>", "qb chartstate
// none" once freed); "qb chartfree <n>" gives its facade back to the
// factory ("qb chartfree"). "qb chartruns <n>" the texts chart n's form
// draws ("qb chartruns <box>=<text>\t...", as "seen runs").
// "qb chartside <n>" gives chart n a host without a side panel; "qb
// chartpicture <n>" paints it afresh and reads its picture ("qb
// chartpicture title=... code=... pixel=... back=... up=... down=...
// flat=..."). "qb chartkey <n> <vkey>" presses a key on chart n, "qb
// chartpress <n> <x> <y>" clicks it ("qb chartkey 1", "qb chartpress 1");
// "qb chartinactive <n>" gives it a host that calls it inactive. The
// charts' hosts say "qb chartprev" and "qb chartnext" when asked for the
// previous or next contract.
// "qb chartapply <n> <name>" applies a catalogue indicator to chart n, "qb
// chartlayout <n> [<layout>]" sets and reads its layout text, "qb
// chartpng <n> <path>" saves its form as a picture and "qb
// indicatorreload" has IndicatorHub read its catalogue and scripts again.
// "qb chartindicators <n>" gives chart n its default indicators and "qb
// chartvol <n>" computes them ("qb chartindicators panes=<n> pane<i>=<titles>
// vol=<volume column at the newest bar> volbars=<bars computed>", see
// QuoteBoardChartIndicators; chartvol adds "seenbars=<n> seenvol=<volume>
// seendate=<day>" of the newest bar ClientLink delivered to the chart's
// page). Drawing on a chart: "qb charttool <n>
// <tool>" picks a drawing tool as the tool bar does ("qb charttool 1");
// "qb chartmouse <n> <move|down|up> <x> <y>" and "qb chartkeydown|chartkeyup
// <n> <vkey>" deliver one pointer or key event as the window system does
// ("qb chartmouse 1", "qb chartkeydown 1"); "qb chartdraw <n>" reads the
// chart's drawing layer ("qb chartdraw pen=... shapes=..." as
// QuoteBoardChartDrawings writes it). "qb chartdrawings <n> save" and "qb
// chartdrawings <n> load <zone>" stand in for a chart frame's save and
// start (the facade's SaveDrawObjects and LoadDrawObjects; "qb
// chartdrawings 1", 0 without the chart).
// The option chain grid from the factory on a form of its own (1200 x
// 520): "qb option <strategy 0|1>" opens the option plate in it (1: in an
// "OptionQuote" zone with MainShell's quote view flag 2, the strategy
// variant with its leg boxes) and answers as "qb
// optionchain", which reads what the grid shows ("qb optionchain
// series=<key> underlying=<contract> last=<text> selected=<contract>
// side=<call|put> top=<n> rows=<n> strikes=<text,...> calls=<contract,...>
// puts=<contract,...> fields=<field,...>"); "qb optioncell <side 0|1> <row> <field>" the text
// of a cell ("qb optioncell <text>", "qb optioncell none");
// "qb optionclick <what> <a> <b> <button>" a real click where QuoteBoard's
// option spot read-out places it (0/1 the call/put cell of row a under
// field b, 2 leg box kind b of row a, 3 the drop-down button of list a, 4
// item b of list a's open drop-down; "qb optionclick 1", or 0 when there
// is no such place); "qb optionkey <vkey>" a key ("qb optionkey");
// "qb optionlists" the three lists ("qb optionlists <selected>:<item>|...
// x3"); "qb optionlegs" the legs held ("qb optionlegs <n>
// <kind>:<contract>:<quantity>,..."); "qb optionleg <side> <row>" the
// colour of the position marker beside a row's call (0) or put (1) as the
// last paint drew it ("qb optionleg <RRGGBB or 0>", see
// QuoteBoardOptionLegMarker); "qb optionpng <path>" as "qb
// gridpng". The frame callback says "qb spi option <contract> <strike>"
// for a selected option and "qb spi series <key>" for a new series.
// The user's spreads in two grids from the factory, each on a form of its
// own (1000 x 300): "qb spreadgrid <n>" opens "SELFSPREAD" in grid n (0 or
// 1; "qb spreadgrid <n> 1", 0 without the plate); "qb spreadcards <n>" what
// its cards show ("qb spreadcards rows=<n> <text>:<name>:<bid>/<qty>:<ask>
// /<qty>,...", see QuoteBoardSpreadCards); "qb spreadadd <leg A> <leg B>
// <name> <precision>" adds the spread A-B (buy A, sell B) through ClientLink
// ("qb spreadadd <result> <key>"); "qb spreaddel <key>" deletes it there
// ("qb spreaddel <result>"); "qb spreadconfigs" the keys ClientLink holds
// ("qb spreadconfigs <n> <key>,..."); "qb spreadmenu <n> <id>" runs grid n's
// pop-up command as its menu item does, as "qb gridmenu" (a command that
// opens a modal window answers once it has closed); "qb spreadpng <n> <path>" as "qb
// gridpng".
// A chart frame of MainShell's page 12 (class "ProbeChart", registered when
// the environment has KORVANE_PROBE_CHART_FRAME): its record is
// "<contract> <period kind> <length>" and a line with the chart's layout
// text, given back to the chart when the frame is made again (after a
// restart). The factory says "qb chartframe made <0|1>" (1: from a record);
// "qb chartframelayout [<text>]" applies a layout text when one is given
// and answers with the chart's own ("qb chartframelayout <text>", "none"
// without the frame); "qb chartframeindicator <name>" applies an indicator
// by name ("qb chartframeindicator"); "qb chartframesave" stores the record
// ("qb chartframesave <0|1>").
#include "QuoteBoardProbe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/FuncPanelsApi.h>
#include <korvane/IndicatorHubApi.h>
#include <korvane/MainShellApi.h>
#include <korvane/PluginApi.h>
#include <korvane/ClientLinkRefData.h>
#include <korvane/OptionMath.h>
#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>
#include <korvane/vorn/VCButton.h>

#include "FormPicture.h"
#include "PluginEntryPoint.h"
#include "PlateTabs.h"
#include "ProbeInput.h"
#include "SeenProbe.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace {

TModuleLoaderApi* g_loader = nullptr;
void (*g_say)(const std::string&) = nullptr;

void Say(const std::string& line) {
  if (g_say) g_say(line);
}

constexpr wchar_t kToolGlyph = wchar_t(59043);

VCPanel* FindGlyphButton(VLCtrl* ctrl) {
  if (ctrl == nullptr) return nullptr;
  if (auto* panel = dynamic_cast<VCPanel*>(ctrl)) {
    wchar_t text[8] = {};
    panel->GetText(text, 8);
    if (text[0] == kToolGlyph && panel->IsVisible()) return panel;
  }
  VLCtrl* kids[16];
  const int n = ctrl->GetChildCtrls(kids, 16);
  for (int i = 0; i < n; ++i)
    if (VCPanel* found = FindGlyphButton(kids[i])) return found;
  return nullptr;
}

// The leftmost run of ink columns of a picture (the first character of a
// centred text): its width, height and pixel count. Ink is a pixel that
// stands off the background by more than half the picture's strongest
// contrast, so pictures of other colours compare alike.
struct Ink {
  int width = 0, height = 0, count = 0;
};
template <class PixelAt>
Ink LeftmostInk(int w, int h, std::uint32_t background, PixelAt pixel) {
  namespace gfx = platform::gfx;
  auto contrast = [&](int x, int y) {
    const std::uint32_t p = pixel(x, y);
    return std::max({std::abs(gfx::PixelR(p) - gfx::PixelR(background)),
                     std::abs(gfx::PixelG(p) - gfx::PixelG(background)),
                     std::abs(gfx::PixelB(p) - gfx::PixelB(background))});
  };
  int strongest = 0;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) strongest = std::max(strongest, contrast(x, y));
  auto inked = [&](int x, int y) { return strongest > 0 && contrast(x, y) * 2 > strongest; };
  Ink ink;
  int top = h, bottom = -1, first = -1;
  for (int x = 0; x < w; ++x) {
    int column = 0;
    for (int y = 0; y < h; ++y) {
      if (!inked(x, y)) continue;
      ++column;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    if (column == 0 && first >= 0) break;  // the run ended
    if (column > 0 && first < 0) first = x;
    if (first >= 0) {
      ink.width = x - first + 1;
      ink.count += column;
    }
  }
  ink.height = bottom >= top ? bottom - top + 1 : 0;
  return ink;
}

std::string GlyphInk() {
  namespace gfx = platform::gfx;
  auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  VLForm* form = shell ? shell->GetMainForm() : nullptr;
  VCPanel* button = form ? FindGlyphButton(form->GetInline()) : nullptr;
  if (button == nullptr) return "none";
  form->GetInline()->Redraw();  // drawn and presented now
  float fx = 0, fy = 0, w = 0, h = 0;
  button->GetFormPos(fx, fy);
  button->GetSize(w, h);
  const double scale = ComGetDPIMulti(1);
  const int left = int(fx * scale) + 2, top = int(fy * scale) + 2;
  const int pw = int(w * scale) - 4, ph = int(h * scale) - 4;
  platform::window::Window* window = form->GetHwnd();
  const std::uint32_t background = window->ReadPresentedPixel(left, top);
  const Ink shown = LeftmostInk(pw, ph, background, [&](int x, int y) { return window->ReadPresentedPixel(left + x, top + y); });
  wchar_t family[64] = {};
  const float size = button->GetFont(family, 64);
  const std::wstring glyph(1, kToolGlyph);
  std::string resolved = gfx::ResolveFontFamily(family, glyph);
  std::replace(resolved.begin(), resolved.end(), ' ', '_');  // one word on the line
  // The glyph alone from the icon font, black on white.
  auto picture = gfx::RenderTarget::CreateImageTarget(pw, ph, float(96 * scale), float(96 * scale));
  picture->BeginDraw();
  picture->Clear({1, 1, 1, 1});
  gfx::TextFormat format(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                         size > 0 ? size : 12, L"en-us");
  picture->DrawText(glyph, format, {0, 0, float(pw / scale), float(ph / scale)}, gfx::SolidBrush({0, 0, 0, 1}));
  picture->EndDraw();
  const Ink reference = LeftmostInk(pw, ph, 0xFFFFFFFFu, [&](int x, int y) { return picture->ReadPixel(x, y); });
  std::ostringstream out;
  out << (resolved.empty() ? "-" : resolved) << " " << shown.width << " " << shown.height << " " << shown.count
      << " ref " << reference.width << " " << reference.height << " " << reference.count;
  return out.str();
}

// The grid's form and facade, made by the first "qb grid".
VLForm* g_gridForm = nullptr;
korvane::QGridCtrlApi* g_grid = nullptr;

// The hot-spot plate's form and facade, made by the first "qb hotspot".
VLForm* g_hotForm = nullptr;
korvane::QGridCtrlApi* g_hot = nullptr;

// The frame's callback of the probe's grid: nothing to open; always active.
class ProbeGridSpi final : public korvane::QGridSpi {
 public:
  void OnSelectionChanged() override {}
  void SelectSideView(int) override {}
  std::uint8_t GetSideViewSize() override { return 1; }
  bool IsSideViewShown() override { return false; }
  bool IsSideViewOther() override { return false; }
  void ShowDayChart() override { Say("qb spi day"); }
  void ShowMinuteChart() override { Say("qb spi minute"); }
  void ShowSeriesDayChart() override {}
  void ShowSeriesMinuteChart() override {}
  bool IsActive() override { return true; }
  void Activate(std::uint8_t) override {}
  void OnOptionSeries(const korvane::TSeriesEntry* series) override {
    if (series) Say("qb spi series " + std::string(series->SeriesNo, strnlen(series->SeriesNo, sizeof series->SeriesNo)));
  }
  void OnOptionSelected(const korvane::TContractEntry* option, const char* strike) override {
    if (option)
      Say("qb spi option " + std::string(option->ContractNo, strnlen(option->ContractNo, sizeof option->ContractNo)) +
          " " + std::string(strike ? strike : "", strike ? strnlen(strike, 11) : 0));
  }
  bool IsStrategyEmpty() override { return true; }
  bool StrategyHasLeg(std::uint64_t) override { return false; }
  void SetStrategyDistribution(double, double) override {}
  void ShowSseIndex() override {}
  void ShowSzseIndex() override {}
  void ShowUserPlates() override {}
  int ShowMultiContractCharts(int, std::uint8_t) override { return 0; }
  int ShowMultiPeriodCharts(int, std::uint8_t) override { return 0; }
  int SaveLayout() override { return 0; }
  void OnSkinChanged() override {}
  int GetStrategyPage() override { return 1; }
  int GetContractsFromCurrent(korvane::QGridContractEntry*, int) override { return 0; }
  int GetContractsBeforeCurrent(korvane::QGridContractEntry*, int) override { return 0; }
};
ProbeGridSpi g_gridSpi;

// The option chain the strategy panel reads: the legs and the underlying's
// last price the command gave.
class ProbeOptionSpi final : public korvane::QOptionSpi {
 public:
  korvane::StrategyRecord strategy{};
  double underlying = 0;
  void GetStrategy(korvane::StrategyRecord* out, int) override { *out = strategy; }
  korvane::UnderlyingField GetUnderlyingField(std::uint8_t id) override {
    korvane::UnderlyingField f{};
    if (id == 4 || id == 0) {
      f.Valid = 1;
      f.Value = underlying;
    }
    return f;
  }
  void GetStrikeInterest(void*, int) override {}
  void GetStrikeVolatility(void*, int) override {}
  void PrepareStrikeTables() override {}
};
ProbeOptionSpi g_optionSpi;
VLForm* g_strategyForm = nullptr;
korvane::QOptionStrategyApi* g_strategy = nullptr;

std::vector<std::string> SplitText(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, separator);) out.push_back(item);
  return out;
}

std::string Strategy(const std::string& seriesNo, double underlying, const std::string& legs) {
  auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  if (!link) return "none";
  // The series: among its commodity's, by its key.
  const std::string commodity = seriesNo.substr(0, seriesNo.rfind('|'));
  std::vector<const korvane::TSeriesEntry*> all(256, nullptr);
  const int n = link->GetOptionSeries(commodity.c_str(), "", all.data(), static_cast<int>(all.size()), true);
  const korvane::TSeriesEntry* series = nullptr;
  for (int i = 0; i < n; ++i)
    if (all[static_cast<std::size_t>(i)] && seriesNo == all[static_cast<std::size_t>(i)]->SeriesNo)
      series = all[static_cast<std::size_t>(i)];
  if (!series) return "none";
  std::vector<const korvane::TStrikeEntry*> strikes(512, nullptr);
  const int count = std::max(0, link->GetOptionContractsByIndex(series->SeriesNo, 0, strikes.data(), 512, true));
  strikes.resize(static_cast<std::size_t>(count));
  korvane::StrategyRecord record{};
  std::vector<std::string> strikeTexts;
  const korvane::TContractEntry* first = nullptr;
  for (const std::string& leg : SplitText(legs, ',')) {
    const std::vector<std::string> f = SplitText(leg, ':');
    if (f.size() != 4 || record.Count >= korvane::kStrategyLegMax) return "none";
    const korvane::TStrikeEntry* strike = nullptr;
    const korvane::TContractEntry* contract = nullptr;
    for (const korvane::TStrikeEntry* e : strikes) {
      for (const korvane::TContractEntry* c : {e->Call, e->Put})
        if (c && f[1] == c->ContractNo) strike = e, contract = c;
    }
    if (!contract) return "none";
    korvane::StrategyLeg& l = record.Legs[record.Count++];
    l.Kind = std::atoi(f[0].c_str());
    l.Strike = strike->StrikeValue;
    l.Price = std::atof(f[2].c_str());
    l.Quantity = std::atoi(f[3].c_str());
    std::snprintf(l.Code, sizeof l.Code, "%s", f[1].c_str());
    strikeTexts.emplace_back(strike->StrikeText, strnlen(strike->StrikeText, sizeof strike->StrikeText));
    if (!first) first = contract;
  }
  g_optionSpi.strategy = record;
  g_optionSpi.underlying = underlying;
  if (!g_strategy) {
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
    g_strategy = board ? board->CreateOptionStrategyCtrl() : nullptr;
    if (!g_strategy) return "none";
    g_strategyForm = new VLForm(nullptr);
    g_strategyForm->SetSize(700u, 600u);
    g_strategyForm->AddInline(g_strategy->GetCtrl());
    g_strategy->SetRect(0, 0, 700, 600);
    g_strategyForm->Show();
    // Page 2 (the profit graph): a click on its tab, handled by the UI loop
    // after this command (the panel takes legs there, not on page 1).
    const double scale = ComGetDPIMulti(1);
    for (auto kind : {platform::window::InputEvent::Kind::MouseDown, platform::window::InputEvent::Kind::MouseUp}) {
      platform::window::InputEvent e;
      e.kind = kind;
      e.button = 1;
      e.clicks = 1;
      e.window = g_strategyForm->GetHwnd();
      e.x = static_cast<int>(130 * scale);
      e.y = static_cast<int>(10 * scale);
      platform::window::InjectEvent(e);
    }
  }
  g_strategy->SetSpi(&g_optionSpi);
  g_strategy->SetSeries(series);
  g_strategy->SetOptionContract(first, strikeTexts.front().c_str());
  g_strategy->Refresh();
  g_strategy->GetCtrl()->Redraw();

  // The series' strikes, then the underlying's last price.
  std::vector<double> prices;
  for (const korvane::TStrikeEntry* e : strikes) prices.push_back(e->StrikeValue);
  prices.push_back(underlying);
  std::string text = "prices=";
  for (std::size_t i = 0; i < prices.size(); ++i) {
    char value[64];
    std::snprintf(value, sizeof value, "%.10g", prices[i]);
    text += (i ? "," : "") + std::string(value);
  }
  using Fn = int (*)(korvane::QOptionStrategyApi*, const double*, int, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(g_strategy, "QuoteBoardStrategyState"));
  std::vector<char> state(1 << 16);
  if (!fn || fn(g_strategy, prices.data(), static_cast<int>(prices.size()), state.data(), int(state.size())) < 0)
    return "none";
  text += " " + std::string(state.data());
  // ClientLink's price of each leg with the panel's inputs.
  const std::string held(state.data());
  const std::size_t volAt = held.find(" volatility="), offsetAt = held.find(" offset=");
  if (volAt == std::string::npos || offsetAt == std::string::npos) return text;
  const std::vector<std::string> vols = SplitText(held.substr(volAt + 12, offsetAt - volAt - 12), ',');
  const int offset = std::atoi(held.c_str() + offsetAt + 8);
  text += " model=";
  for (int i = 0; i < record.Count; ++i) {
    const korvane::StrategyLeg& l = record.Legs[i];
    const double vol = static_cast<std::size_t>(i) < vols.size() ? std::atof(vols[static_cast<std::size_t>(i)].c_str()) : 0;
    const bool call = l.Kind == korvane::kLegLongCall || l.Kind == korvane::kLegShortCall;
    text += i ? ";" : "";
    for (std::size_t p = 0; p < prices.size(); ++p) {
      korvane::OptionPriceResult r{};
      link->CalcOptionPrice(series->SeriesNo, strikeTexts[static_cast<std::size_t>(i)].c_str(), prices[p], vol, offset,
                            0.03, &r);
      char value[64];
      std::snprintf(value, sizeof value, "%.10g", call ? r.CallPrice : r.PutPrice);
      text += (p ? "," : "") + std::string(value);
    }
  }
  return text;
}

// The chart's callback in the probe: the chart is always the active one.
class ProbeChartSpi final : public korvane::QChartSpi {
 public:
  void OnChartEnter() override {}
  void PrevContract() override { Say("qb chartprev"); }
  void NextContract() override { Say("qb chartnext"); }
  bool IsSidePanelShown() override { return false; }
  int GetSidePanelDepth() override { return sideDepth; }
  bool IsSidePanelAlt() override { return false; }
  void SetSidePanel(int) override {}
  int ChartChanged(bool) override { return 0; }
  bool IsActiveChart() override { return active; }
  int sideDepth = 1;
  bool active = true;
  void SetActiveChart(bool) override {}
  int GetPlateOption() override { return 0; }
  void SetPlateOption(int) override {}
  void OnKeyF3() override {}
  void OnKeyF4() override {}
  void OnKeyF6() override {}
  void Reserved15() override {}
  bool IsMultiChart() override { return false; }
  void ToggleMaximize() override {}
  void ApplyPeriod(char, char, int) override {}
  void ApplyIndicatorToAll(const wchar_t*) override {}
  void SetMultiChart(bool) override {}
  void BroadcastCursor(std::uint64_t, int, double, int) override {}
  void SetCursorSyncAll(bool) override {}
  void ZoomAll(bool) override {}
  void OnSkinChanged() override {}
  void OnMenu211() override {}
  void OnCtrlM() override {}
  void OnCtrlX() override {}
  bool IsMaximized() override { return false; }
  int RefreshKline() override { return 0; }
  void OnContractChanged(const char*) override {}
  void SetIconChoice(int) override {}
  int GetIconChoice() override { return 0; }
  void SetChartCount(int, bool) override {}
  void GetReviewContract(char*) override {}
};
ProbeChartSpi g_chartSpi;
// The same for a chart whose host shows no side panel (its title then
// carries the last price): "qb chartside <n>".
ProbeChartSpi g_chartSpiNoPanel = [] {
  ProbeChartSpi spi;
  spi.sideDepth = 0;
  return spi;
}();

// A chart whose host reports it inactive: "qb chartinactive <n>".
ProbeChartSpi g_chartSpiInactive = [] {
  ProbeChartSpi spi;
  spi.active = false;
  return spi;
}();

// The newest bar ClientLink delivered to each page key and the bar count
// (the charts' pages among them), watched beside the charts' own holders.
class ProbeKLineWatch final : public korvane::IQuoteDataCenterSpi {
 public:
  void OnKLine(const char* key, std::int32_t series, bool, const void* bars, std::uint32_t n) override {
    if (!key || !bars || n == 0 || series != 0) return;
    korvane::CltHisQuoteData newest;
    std::memcpy(&newest, static_cast<const char*>(bars) + (n - 1) * sizeof newest, sizeof newest);
    std::lock_guard<std::mutex> guard(lock_);
    seen_[key] = {newest, n};
  }
  // "seenbars=<n> seenvol=<volume> seendate=<trading day>" of a page.
  std::string Seen(const std::string& key) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = seen_.find(key);
    if (found == seen_.end()) return "seenbars=0 seenvol=- seendate=-";
    return "seenbars=" + std::to_string(found->second.count) + " seenvol=" +
           std::to_string(found->second.newest.Qty) + " seendate=" + std::to_string(found->second.newest.TradeDate);
  }

 private:
  struct Newest {
    korvane::CltHisQuoteData newest;
    std::uint32_t count;
  };
  std::mutex lock_;  // guards seen_: ClientLink's reader thread writes it
  std::map<std::string, Newest> seen_;
};
ProbeKLineWatch g_klineWatch;
bool g_klineWatched = false;

// The probe's charts by number; a freed one stays null (its control stays
// on its form).
std::vector<korvane::QChartCtrlApi*> g_charts;

// The panel's form and panel, made by the first "qb panel".
VLForm* g_panelForm = nullptr;
korvane::QPanelCtrlApi* g_panel = nullptr;

std::string EntryCode(const korvane::QGridContractEntry& e) {
  if (e.IsText) return std::string(e.Text, strnlen(e.Text, sizeof(e.Text)));
  return e.Contract ? std::string(e.Contract->ContractNo, strnlen(e.Contract->ContractNo, 101)) : "-";
}

// The rows from the selected one on, wrapping at the end; the selection is
// put back where it was.
std::string GridRows() {
  if (!g_grid) return "0 ";
  const korvane::TContractEntry* selected = g_grid->GetSelectedContract();
  std::vector<korvane::QGridContractEntry> rows(512);
  const int n = g_grid->GetNextContracts(rows.data(), static_cast<int>(rows.size()));
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? "," : "") + EntryCode(rows[static_cast<std::size_t>(i)]);
  if (selected) g_grid->SelectContract(selected, true);
  return std::to_string(n) + " " + list;
}

// One line of an readout entry point: (control, out, size).
template <class Control>
std::string Readout(Control* control, const char* name) {
  using Fn = int (*)(Control*, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(control, name));
  if (fn == nullptr) return "none";
  std::vector<char> text(1 << 16);
  return fn(control, text.data(), static_cast<int>(text.size())) < 0 ? "none" : std::string(text.data());
}

void InjectOn(platform::window::Window* window, platform::window::InputEvent e, int x, int y) {
  const double scale = ComGetDPIMulti(1);
  e.window = window;
  e.x = static_cast<int>(x * scale);
  e.y = static_cast<int>(y * scale);
  platform::window::InjectEvent(e);
}

void Inject(platform::window::InputEvent e, int x, int y) { InjectOn(g_gridForm->GetHwnd(), e, x, y); }

void ClickOn(platform::window::Window* window, int x, int y, int button) {
  platform::window::InputEvent e;
  e.kind = platform::window::InputEvent::Kind::MouseDown;
  e.button = button;
  e.clicks = 1;
  InjectOn(window, e, x, y);
  e.kind = platform::window::InputEvent::Kind::MouseUp;
  InjectOn(window, e, x, y);
}

// The option grid's form and facade, made by the first "qb option".
VLForm* g_optionForm = nullptr;
korvane::QGridCtrlApi* g_option = nullptr;

// The host zone that asks for the strategy variant.
class ProbeOptionZone final : public VLCtrlZone {
 public:
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"OptionQuote"; }
  VLCtrl* GetCtrl() override { return nullptr; }
};
ProbeOptionZone g_optionZone;

std::string OpenOption(bool strategy) {
  if (!g_option) {
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
    g_option = board ? board->CreateGridCtrl() : nullptr;
    if (!g_option) return "none";
    g_optionForm = new VLForm(nullptr);
    g_optionForm->SetSize(1200u, 520u);
    g_optionForm->AddInline(g_option->GetCtrl());
    g_option->SetSpi(&g_gridSpi);
    g_option->SetRect(0, 0, 1200, 520);
    g_optionForm->Show();
  }
  g_option->SetClient(strategy ? &g_optionZone : nullptr);
  // The strategy variant shows its leg boxes with the shell's view flag 2.
  auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  if (strategy && shell) shell->SetQuoteViewFlags(shell->GetQuoteViewFlags() | 2);
  g_option->PlateCommand(3, "OPTION", "");
  g_option->GetCtrl()->Redraw();
  return Readout(g_option, "QuoteBoardOptionChain");
}

// A click where the option spot read-out places it; false without a place.
bool OptionClick(int what, int a, int b, int button) {
  using Fn = int (*)(korvane::QGridCtrlApi*, int, int, int, char*, int);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(g_option, "QuoteBoardOptionSpot"));
  char text[128] = {};
  if (!fn || !g_optionForm || fn(g_option, what, a, b, text, sizeof text) < 0) return false;
  std::istringstream in(text);
  int x = 0, y = 0, left = 0, top = 0;
  in >> x >> y;
  platform::window::Window* target = g_optionForm->GetHwnd();
  if (what == 4) {
    // The drop-down is a form of its own: the shown one at its place.
    in >> left >> top;
    target = ShownWindowAt(left, top, g_optionForm->GetHwnd());
    if (!target) return false;
  }
  ClickOn(target, x, y, button);
  return true;
}

// The spread grids by number (0 and 1), each on a form of its own, made by
// "qb spreadgrid <n>".
struct SpreadGridSlot {
  VLForm* form = nullptr;
  korvane::QGridCtrlApi* grid = nullptr;
};
SpreadGridSlot g_spreadGrids[2];

// Grid n shows the user's spreads ("SELFSPREAD") over its whole form:
// 1, 0 without the plate, "none" without a facade.
std::string OpenSpreadGrid(int n) {
  if (n < 0 || n > 1) return "none";
  SpreadGridSlot& slot = g_spreadGrids[n];
  if (!slot.grid) {
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
    slot.grid = board ? board->CreateGridCtrl() : nullptr;
    if (!slot.grid) return "none";
    slot.form = new VLForm(nullptr);
    slot.form->SetSize(1000u, 300u);
    slot.form->AddInline(slot.grid->GetCtrl());
    slot.grid->SetSpi(&g_gridSpi);
    slot.grid->SetRect(0, 0, 1000, 300);
    slot.form->Show();
  }
  using Fn = int (*)(korvane::QGridCtrlApi*, const char*);
  auto fn = reinterpret_cast<Fn>(PluginEntryPoint(slot.grid, "QuoteBoardGridOpenPlate"));
  const int opened = fn ? fn(slot.grid, "SELFSPREAD") : -1;
  slot.grid->GetCtrl()->Redraw();
  return std::to_string(opened);
}

// A user spread of two legs, first bought, second sold, one lot each, priced
// at the precision given, added through ClientLink as AutoOrder's spread
// window adds it: its key is the legs joined by its formula "A-B". "<result
// of SpreadConfigAdd> <key>".
std::string AddSpread(const std::string& first, const std::string& second, const std::string& name, int precision) {
  auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  if (!link) return "none";
  korvane::TSpreadConfig config{};
  const std::string key = first + "-" + second;
  std::snprintf(config.SpreadKey, sizeof config.SpreadKey, "%s", key.c_str());
  std::snprintf(config.SpreadName, sizeof config.SpreadName, "%s", name.c_str());
  config.LegDirection[0] = 'B';
  config.LegDirection[1] = 'S';
  std::snprintf(config.LegContract[0], sizeof config.LegContract[0], "%s", first.c_str());
  std::snprintf(config.LegContract[1], sizeof config.LegContract[1], "%s", second.c_str());
  config.LegValue[0] = config.LegValue[1] = 1;
  config.LegCount = 2;
  std::snprintf(config.Formula, sizeof config.Formula, "A-B");
  config.ByteValue = static_cast<std::uint8_t>(precision);
  return std::to_string(link->SpreadConfigAdd(&config, 1, 0)) + " " + key;
}

// The keys of the spread configurations ClientLink holds from the server.
std::string SpreadConfigKeys() {
  auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  if (!link) return "none";
  std::vector<korvane::TSpreadConfig> configs(64);
  const int n = link->GetSpreadConfigs("", configs.data(), static_cast<int>(configs.size()), true);
  std::string keys = std::to_string(std::max(n, 0));
  for (int i = 0; i < n; ++i)
    keys += (i ? "," : " ") + std::string(configs[static_cast<std::size_t>(i)].SpreadKey,
                                          strnlen(configs[static_cast<std::size_t>(i)].SpreadKey, 101));
  return keys;
}

// The chart frame of page 12: MainShell keeps the zone, the window tree the
// chart's control; the facade lives as long as the process.
class ChartZone final : public VLCtrlZone {
 public:
  explicit ChartZone(korvane::QChartCtrlApi* chart) : chart(chart) {}
  void SetZoneSize(float w, float h) override { chart->SetRect(0, 0, int(w), int(h)); }
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"probe chart"; }
  VLCtrl* GetCtrl() override { return chart->GetCtrl(); }
  korvane::QChartCtrlApi* chart;
  std::string contract = "SHFE|F|CU|2309";
  char periodKind = 'D';
  int length = 1;
};
ChartZone* g_chartZone = nullptr;

VLCtrlZone* ChartFrameFactory(void*, int, void* layout, int) {
  auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
      g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
  auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  korvane::QChartCtrlApi* chart = board ? board->CreateChartCtrl(0) : nullptr;
  if (!chart || !link || !shell) {
    Say("qb chartframe none");
    return nullptr;
  }
  auto* zone = new ChartZone(chart);
  std::string layoutText;
  bool restored = false;
  if (layout != nullptr) {
    std::vector<char> record(korvane::kFrameLayoutLimit + 1, 0);
    if (shell->LoadFrameLayout(layout, record.data(), static_cast<int>(record.size()))) {
      std::istringstream head(record.data());
      std::string line;
      std::getline(head, line);
      std::istringstream fields(line);
      restored = static_cast<bool>(fields >> zone->contract >> zone->periodKind >> zone->length);
      std::getline(head, layoutText);
    }
  }
  chart->SetSpi(&g_chartSpi);
  chart->SetRect(0, 0, 660, 400);
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts("", zone->contract.c_str(), &found, 1, false) == 1 && found)
    chart->SetContract(found, zone->periodKind, zone->length, 'K', false, true, false, zone->periodKind == 'D' ? 1 : 0);
  if (!layoutText.empty()) chart->SetLayout(layoutText.c_str(), static_cast<unsigned>(layoutText.size()));
  g_chartZone = zone;
  Say(std::string("qb chartframe made ") + (restored ? "1" : "0"));
  return zone;
}

std::string ChartFrameLayout() {
  if (!g_chartZone) return "none";
  char text[5120] = {};
  g_chartZone->chart->GetLayout(text, sizeof text);
  return text;
}

}  // namespace

void QuoteBoardProbeAttach(TModuleLoaderApi* loader, void (*say)(const std::string&)) {
  g_loader = loader;
  g_say = say;
  // The chart frame class only where a suite asks for it: another class
  // would change MainShell's window menu for every other suite.
  if (std::getenv("KORVANE_PROBE_CHART_FRAME") == nullptr) return;
  if (auto* shell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1")))
    shell->RegisterFrameClass(12, 912, L"ProbeChart", L"Chart", ChartFrameFactory);
}

bool QuoteBoardProbeRun(const std::string& line) {
  if (line.rfind("qb ", 0) != 0) return false;
  std::istringstream in(line.substr(3));
  std::string verb;
  in >> verb;
  if (verb == "plates") {
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader ? g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion) : nullptr);
    if (!board) {
      Say("qb plates none");
      return true;
    }
    const int count = board->GetPlateCount();
    std::int32_t ids[32] = {};
    board->GetPlateIds(ids, 32);
    std::string list;
    for (int i = 0; i < count && i < 32; ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    Say("qb plates " + std::to_string(count) + " " + list);
  } else if (verb == "block5") {
    int enter = 0;
    in >> enter;
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    unsigned char block[154] = {};
    if (link) link->GetConfigBlock(5, block);
    block[3] = static_cast<unsigned char>(enter);
    Say("qb block5 " + std::to_string(link ? link->SetConfigBlock(5, block) : -9));
  } else if (verb == "quotebyte") {
    // "qb quotebyte <offset>": that byte of QuoteBoard's copy of block 5
    // (its chain build): "qb quotebyte <value>", -1 without the build.
    int offset = 0;
    in >> offset;
    using Fn = int (*)(int);
    auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteBoard.so", "QuoteBoardQuoteSettingsByte"));
    Say("qb quotebyte " + std::to_string(fn ? fn(offset) : -1));
  } else if (verb == "glyph") {
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    // Alone on the bar, so it shows whatever the window's width.
    int ids[256];
    const int count = shell ? shell->GetToolbarCommands(korvane::kMainToolbar, ids, 256) : 0;
    for (int i = 0; i < count && i < 256; ++i) shell->RemoveToolbarCommand(korvane::kMainToolbar, ids[i]);
    const bool added = shell && shell->AddToolbarCommand(korvane::kMainToolbar, korvane::kDrawToolFirstCommand,
                                                         L"Tool", wchar_t(59043), "DrawTools", "0", nullptr);
    Say(std::string("qb glyph ") + (added ? "1" : "0"));
  } else if (verb == "charttoolbar") {
    std::size_t n = 0;
    int type = 0;
    in >> n >> type;
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    using ToolsFn = int (*)(korvane::QChartCtrlApi*, const int*, int, int);
    auto fn = reinterpret_cast<ToolsFn>(chart ? PluginEntryPoint(chart, "QuoteBoardChartToolbarTools") : nullptr);
    int ids[256];
    const int count = shell ? shell->GetToolbarCommands(korvane::kMainToolbar, ids, 256) : 0;
    for (int i = 0; i < count && i < 256; ++i) shell->RemoveToolbarCommand(korvane::kMainToolbar, ids[i]);
    Say("qb charttoolbar " + std::to_string(fn ? fn(chart, &type, 1, kToolGlyph) : -1));
  } else if (verb == "toolbutton") {
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    VLForm* form = shell ? shell->GetMainForm() : nullptr;
    VCPanel* button = form ? FindGlyphButton(form->GetInline()) : nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    if (button == nullptr || !button->GetFormPos(x, y)) {
      Say("qb toolbutton none");
      return true;
    }
    button->GetSize(w, h);
    Say("qb toolbutton " + std::to_string(int(x + w / 2)) + " " + std::to_string(int(y + h / 2)));
  } else if (verb == "glyphink") {
    Say("qb glyphink " + GlyphInk());
  } else if (verb == "grid") {
    int group = 0;
    std::string key;
    in >> group >> key;
    if (!g_grid) {
      auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
          g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
      g_grid = board ? board->CreateGridCtrl() : nullptr;
      if (!g_grid) {
        Say("qb grid none");
        return true;
      }
      g_gridForm = new VLForm(nullptr);
      g_gridForm->SetSize(900u, 480u);
      g_gridForm->AddInline(g_grid->GetCtrl());
      g_grid->SetSpi(&g_gridSpi);
      g_grid->SetRect(0, 0, 900, 480);
      g_gridForm->Show();
    }
    g_grid->PlateCommand(group, key.c_str(), "");
    g_grid->GetCtrl()->Redraw();
    Say("qb grid " + GridRows());
  } else if (verb == "hotspot") {
    if (!g_hot) {
      auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
          g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
      g_hot = board ? board->CreateGridCtrl() : nullptr;
      if (!g_hot) {
        Say("qb hotspot none");
        return true;
      }
      g_hotForm = new VLForm(nullptr);
      g_hotForm->SetSize(1340u, 760u);
      g_hotForm->AddInline(g_hot->GetCtrl());
      g_hot->SetSpi(&g_gridSpi);
      g_hot->SetRect(0, 0, 1340, 760);
      g_hotForm->Show();
    }
    // The form opens on the futures' SHFE plate, as a frame hands its grid
    // a plate; the trader then clicks the hot-spot tab among the plate tabs
    // (PlateTabs.h), one tab a command.
    char plate[21] = {};
    g_hot->GetPlateKey(plate);
    if (plate[0] == '\0') {
      g_hot->PlateCommand(2, "SHFE", "");
      g_hot->GetCtrl()->Redraw();
      Say("qb hotspot opened");
      return true;
    }
    static PlateTabSearch search;
    Say("qb hotspot " + search.Step(g_hotForm, g_hot, "HOTSPOT", [](int x, int y) {
      for (auto kind : {platform::window::InputEvent::Kind::MouseMove, platform::window::InputEvent::Kind::MouseDown,
                        platform::window::InputEvent::Kind::MouseUp})
        InjectInput(g_hotForm, kind, x, y);
    }));
  } else if (verb == "hotspotpanels") {
    Say("qb hotspotpanels " + Readout(g_hot, "QuoteBoardHotSpotPanels"));
  } else if (verb == "hotspotorder") {
    Say("qb hotspotorder " + Readout(g_hot, "QuoteBoardGridRows"));
  } else if (verb == "hotspotpng") {
    std::string path;
    in >> path;
    if (g_hotForm) g_hotForm->GetInline()->Redraw();
    Say(std::string("qb hotspotpng ") + (SaveFormPng(g_hotForm, path) ? "1" : "0"));
  } else if (verb == "gridrows") {
    Say("qb gridrows " + GridRows());
  } else if (verb == "gridclick" && g_gridForm) {
    int x = 0, y = 0, button = 1;
    in >> x >> y >> button;
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::MouseDown;
    e.button = button;
    e.clicks = 1;
    Inject(e, x, y);
    e.kind = platform::window::InputEvent::Kind::MouseUp;
    Inject(e, x, y);
    Say("qb gridclick");
  } else if (verb == "gridkey" && g_gridForm) {
    unsigned vkey = 0;
    int alt = 0;
    in >> vkey >> alt;
    platform::window::InputEvent e;
    if (alt) {
      e.kind = platform::window::InputEvent::Kind::KeyDown;
      e.vkey = 0x12;  // Alt
      Inject(e, 0, 0);
    }
    e.kind = platform::window::InputEvent::Kind::KeyDown;
    e.vkey = vkey;
    Inject(e, 0, 0);
    e.kind = platform::window::InputEvent::Kind::KeyUp;
    Inject(e, 0, 0);
    if (alt) {
      e.vkey = 0x12;
      Inject(e, 0, 0);
    }
    Say("qb gridkey");
  } else if (verb == "gridselected") {
    const korvane::TContractEntry* c = g_grid ? g_grid->GetSelectedContract() : nullptr;
    Say(std::string("qb gridselected ") + (c ? std::string(c->ContractNo, strnlen(c->ContractNo, 101)) : "-"));
  } else if (verb == "gridplate") {
    char key[21] = "-";
    if (g_grid) g_grid->GetPlateKey(key);
    Say(std::string("qb gridplate ") + key);
  } else if (verb == "gridorder") {
    Say("qb gridorder " + Readout(g_grid, "QuoteBoardGridRows"));
  } else if (verb == "gridcell") {
    int row = 0, field = 0;
    in >> row >> field;
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int, char*, int);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(g_grid, "QuoteBoardGridCell"));
    char text[512] = {};
    Say(std::string("qb gridcell ") + (fn && fn(g_grid, row, field, text, sizeof text) >= 0 ? text : "none"));
  } else if (verb == "gridpng") {
    std::string path;
    in >> path;
    if (g_gridForm) g_gridForm->GetInline()->Redraw();
    Say(std::string("qb gridpng ") + (SaveFormPng(g_gridForm, path) ? "1" : "0"));
  } else if (verb == "panel") {
    std::string code;
    int levels = 5;
    in >> code >> levels;
    if (!g_panel) {
      auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
          g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
      g_panel = board ? board->CreatePanelCtrl() : nullptr;
      if (!g_panel) {
        Say("qb panel none");
        return true;
      }
      g_panelForm = new VLForm(nullptr);
      g_panelForm->SetSize(400u, 640u);
      g_panelForm->AddInline(g_panel->GetCtrl());
      g_panel->SetRect(0, 0, 400, 640);
      g_panelForm->Show();
    }
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    const korvane::TContractEntry* found = nullptr;
    const bool listed = link && link->GetContracts("", code.c_str(), &found, 1, false) == 1 && found != nullptr &&
                        code == found->ContractNo;
    if (listed) {
      g_panel->SetLevels(static_cast<std::uint8_t>(levels));
      g_panel->SetContract(found, false);
      g_panel->GetCtrl()->Redraw();
    }
    Say(std::string("qb panel ") + (listed ? "1" : "0"));
  } else if (verb == "panelstate") {
    Say("qb panelstate " + Readout(g_panel, "QuoteBoardPanelState"));
  } else if (verb == "panelpng") {
    std::string path;
    in >> path;
    if (g_panelForm) g_panelForm->GetInline()->Redraw();
    Say(std::string("qb panelpng ") + (SaveFormPng(g_panelForm, path) ? "1" : "0"));
  } else if (verb == "strategy") {
    std::string series, legs;
    double underlying = 0;
    in >> series >> underlying >> legs;
    Say("qb strategy " + Strategy(series, underlying, legs));
  } else if (verb == "strategypng") {
    std::string path;
    in >> path;
    if (g_strategyForm) g_strategyForm->GetInline()->Redraw();
    Say(std::string("qb strategypng ") + (SaveFormPng(g_strategyForm, path) ? "1" : "0"));
  } else if (verb == "chart") {
    std::string code;
    char periodKind = 'D', chartKind = 'K';
    int length = 1, zoom = 5;
    in >> code >> periodKind >> length >> chartKind >> zoom;
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    const korvane::TContractEntry* found = nullptr;
    const bool listed = link && link->GetContracts("", code.c_str(), &found, 1, false) == 1 && found != nullptr &&
                        code == found->ContractNo;
    if (link && !g_klineWatched)
      g_klineWatched = link->RegisterSpi(2, static_cast<korvane::IQuoteDataCenterSpi*>(&g_klineWatch)) == 0;
    korvane::QChartCtrlApi* chart = board && listed ? board->CreateChartCtrl(0) : nullptr;
    if (!chart) {
      Say("qb chart none");
      return true;
    }
    auto* form = new VLForm(nullptr);
    form->SetSize(660u, 400u);
    form->AddInline(chart->GetCtrl());
    chart->SetSpi(&g_chartSpi);
    chart->SetRect(0, 0, 660, 400);
    form->Show();
    chart->SetZoomLevel(zoom);
    chart->SetContract(found, periodKind, length, chartKind, false, true, true, periodKind == 'D' ? 1 : 0);
    g_charts.push_back(chart);
    using KeyFn = int (*)(korvane::QChartCtrlApi*, char*, int);
    auto keyFn = reinterpret_cast<KeyFn>(PluginEntryPoint(chart, "QuoteBoardChartState"));
    char state[512] = {};
    std::string key = "-";
    if (keyFn && keyFn(chart, state, sizeof state) >= 0) {
      const char* at = std::strstr(state, " key=");
      if (at) key = std::string(at + 5, std::strcspn(at + 5, " "));
    }
    Say("qb chart " + std::to_string(g_charts.size() - 1) + " " + key);
  } else if (verb == "chartframelayout") {
    std::string text;
    std::getline(in >> std::ws, text);
    if (g_chartZone && !text.empty())
      g_chartZone->chart->SetLayout(text.c_str(), static_cast<unsigned>(text.size()));
    Say("qb chartframelayout " + ChartFrameLayout());
  } else if (verb == "chartframeindicator") {
    std::string name;
    in >> name;
    if (g_chartZone) g_chartZone->chart->ApplyIndicator(std::wstring(name.begin(), name.end()).c_str());
    Say("qb chartframeindicator");
  } else if (verb == "chartframesave") {
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    bool ok = false;
    if (g_chartZone && shell) {
      const std::string record = g_chartZone->contract + " " + g_chartZone->periodKind + " " +
                                 std::to_string(g_chartZone->length) + "\n" + ChartFrameLayout();
      ok = shell->SaveFrameLayout(g_chartZone, record.c_str());
    }
    Say(std::string("qb chartframesave ") + (ok ? "1" : "0"));
  } else if (verb == "chartstate") {
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart && chart->GetCtrl()) chart->GetCtrl()->Redraw();
    Say("qb chartstate " + (chart ? Readout(chart, "QuoteBoardChartState") : std::string("none")));
  } else if (verb == "chartindicators" || verb == "chartvol") {
    // "qb chartindicators <n>": chart n takes its default indicators; "qb
    // chartvol <n>": its indicators computed over the bars its holder has,
    // with what the probe saw ClientLink deliver to the chart's page.
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    std::string text = "none";
    if (chart) {
      if (verb == "chartindicators")
        chart->AddDefaultIndicators();
      else
        chart->RecalcIndicators(false);
      text = Readout(chart, "QuoteBoardChartIndicators");
      if (verb == "chartvol") {
        char key[21] = {};
        using KeyFn = int (*)(korvane::QChartCtrlApi*, char*, int);
        char state[512] = {};
        auto keyFn = reinterpret_cast<KeyFn>(PluginEntryPoint(chart, "QuoteBoardChartState"));
        if (keyFn && keyFn(chart, state, sizeof state) >= 0)
          if (const char* at = std::strstr(state, " key=")) std::snprintf(key, sizeof key, "%.*s", int(std::strcspn(at + 5, " ")), at + 5);
        text += " " + g_klineWatch.Seen(key);
      }
    }
    Say("qb " + verb + " " + text);
  } else if (verb == "chartside") {
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart) chart->SetSpi(&g_chartSpiNoPanel);
    Say(std::string("qb chartside ") + (chart ? "1" : "0"));
  } else if (verb == "charthistory") {
    // "qb charthistory <n>": the history time-sharing window (chart n only
    // finds QuoteBoard), repainted first.
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    Say("qb charthistory " + (chart ? Readout(chart, "QuoteBoardHistoryWindow") : std::string("none")));
  } else if (verb == "chartapply") {
    // "qb chartapply <n> <name>": chart n applies the indicator of that
    // catalogue name as its menu does ("qb chartapply 1", 0 without the chart).
    std::size_t n = 0;
    std::string name;
    in >> n >> name;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart) chart->ApplyIndicator(std::wstring(name.begin(), name.end()).c_str());
    Say(std::string("qb chartapply ") + (chart ? "1" : "0"));
  } else if (verb == "chartlayout") {
    // "qb chartlayout <n> [<layout>]": chart n takes the layout text (when
    // given) and answers its layout ("qb chartlayout <text>", "none").
    std::size_t n = 0;
    std::string text;
    in >> n;
    std::getline(in >> std::ws, text);
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    std::string answer = "none";
    if (chart) {
      if (!text.empty()) chart->SetLayout(text.c_str(), static_cast<unsigned>(text.size()));
      std::vector<char> out(65536, 0);
      chart->GetLayout(out.data(), static_cast<int>(out.size()));
      answer = out.data();
    }
    Say("qb chartlayout " + answer);
  } else if (verb == "indicatorreload") {
    // "qb indicatorreload": the catalogue and scripts read again, as the
    // chart asks when the script editor saved ("qb indicatorreload 1", 0
    // without IndicatorHub).
    auto* hub = static_cast<korvane::IndicatorHubAPI*>(g_loader->CreatePluginApi(L"IndicatorHub", L"9.5.1.1"));
    if (hub) hub->ReloadCatalog();
    Say(std::string("qb indicatorreload ") + (hub ? "1" : "0"));
  } else if (verb == "chartruns") {
    // "qb chartruns <n>": the texts a whole paint of chart n's form draws,
    // as "seen runs" says them ("qb chartruns none" without the chart).
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    VLForm* form = chart && chart->GetCtrl() ? chart->GetCtrl()->GetOwnerForm() : nullptr;
    Say("qb chartruns " + (form ? SeenRunsOf(form) : std::string("none")));
  } else if (verb == "chartpng") {
    // "qb chartpng <n> <path>": chart n's form, repainted, as a PNG file.
    std::size_t n = 0;
    std::string path;
    in >> n >> path;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    VLForm* form = chart && chart->GetCtrl() ? chart->GetCtrl()->GetOwnerForm() : nullptr;
    if (form) form->GetInline()->Redraw();
    Say(std::string("qb chartpng ") + (form && SaveFormPng(form, path) ? "1" : "0"));
  } else if (verb == "chartpicture") {
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    Say("qb chartpicture " + (chart ? Readout(chart, "QuoteBoardChartPicture") : std::string("none")));
  } else if (verb == "chartinactive") {
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart) chart->SetSpi(&g_chartSpiInactive);
    Say(std::string("qb chartinactive ") + (chart ? "1" : "0"));
  } else if (verb == "chartkey" || verb == "chartpress") {
    // "qb chartkey <n> <vkey>": the key pressed and let go on chart n's
    // form, the chart focused; "qb chartpress <n> <x> <y>": a left click
    // there. Both are queued as the window system delivers them.
    std::size_t n = 0;
    int a = 0, b = 0;
    in >> n >> a >> b;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    VLCtrl* ctrl = chart ? chart->GetCtrl() : nullptr;
    VLForm* form = ctrl ? ctrl->GetOwnerForm() : nullptr;
    using Kind = platform::window::InputEvent::Kind;
    if (form && verb == "chartkey") {
      ctrl->SetFocus();
      InjectInput(form, Kind::KeyDown, 0, 0, static_cast<unsigned>(a));
      InjectInput(form, Kind::KeyUp, 0, 0, static_cast<unsigned>(a));
    } else if (form) {
      for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) InjectInput(form, kind, a, b);
    }
    Say("qb " + verb + (form ? " 1" : " 0"));
  } else if (verb == "charttool") {
    std::size_t n = 0;
    int tool = -1;
    in >> n >> tool;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart) chart->SelectDrawTool(false, tool);
    Say(std::string("qb charttool ") + (chart ? "1" : "0"));
  } else if (verb == "chartmouse" || verb == "chartkeydown" || verb == "chartkeyup") {
    std::size_t n = 0;
    std::string what;
    int a = 0, b = 0;
    in >> n;
    if (verb == "chartmouse") in >> what;
    in >> a >> b;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    VLCtrl* ctrl = chart ? chart->GetCtrl() : nullptr;
    VLForm* form = ctrl ? ctrl->GetOwnerForm() : nullptr;
    using Kind = platform::window::InputEvent::Kind;
    if (form && verb == "chartmouse") {
      const Kind kind = what == "down" ? Kind::MouseDown : what == "up" ? Kind::MouseUp : Kind::MouseMove;
      InjectInput(form, kind, a, b);
    } else if (form) {
      ctrl->SetFocus();
      InjectInput(form, verb == "chartkeydown" ? Kind::KeyDown : Kind::KeyUp, 0, 0, static_cast<unsigned>(a));
    }
    Say("qb " + verb + (form ? " 1" : " 0"));
  } else if (verb == "chartdraw") {
    std::size_t n = 0;
    in >> n;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart && chart->GetCtrl()) chart->GetCtrl()->Redraw();  // the shapes' pieces of this paint
    Say("qb chartdraw " + (chart ? Readout(chart, "QuoteBoardChartDrawings") : std::string("none")));
  } else if (verb == "chartdrawings") {
    std::size_t n = 0;
    std::string what;
    std::uint64_t zone = 1;
    in >> n >> what >> zone;
    korvane::QChartCtrlApi* chart = n < g_charts.size() ? g_charts[n] : nullptr;
    if (chart && what == "save") chart->SaveDrawObjects(nullptr);
    if (chart && what == "load") chart->LoadDrawObjects(zone);
    Say(std::string("qb chartdrawings ") + (chart ? "1" : "0"));
  } else if (verb == "chartfree") {
    std::size_t n = 0;
    in >> n;
    auto* board = static_cast<korvane::IQuoteBoardFactoryApi*>(
        g_loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
    if (board && n < g_charts.size() && g_charts[n]) {
      board->FreeChartCtrl(g_charts[n]);
      g_charts[n] = nullptr;
    }
    Say("qb chartfree");
  } else if (verb == "option") {
    int strategy = 0;
    in >> strategy;
    Say("qb option " + OpenOption(strategy != 0));
  } else if (verb == "optionchain") {
    Say("qb optionchain " + Readout(g_option, "QuoteBoardOptionChain"));
  } else if (verb == "optioncell") {
    int side = 0, row = 0, field = 0;
    in >> side >> row >> field;
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int, int, char*, int);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(g_option, "QuoteBoardOptionCell"));
    char text[512] = {};
    Say(std::string("qb optioncell ") + (fn && fn(g_option, side, row, field, text, sizeof text) >= 0 ? text : "none"));
  } else if (verb == "optionleg") {
    int side = 0, row = 0;
    in >> side >> row;
    using Fn = int (*)(korvane::QGridCtrlApi*, int, int, char*, int);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(g_option, "QuoteBoardOptionLegMarker"));
    char text[32] = {};
    Say(std::string("qb optionleg ") + (fn && fn(g_option, side, row, text, sizeof text) >= 0 ? text : "none"));
  } else if (verb == "optionclick") {
    int what = 0, a = 0, b = 0, button = 1;
    in >> what >> a >> b >> button;
    Say(std::string("qb optionclick ") + (OptionClick(what, a, b, button) ? "1" : "0"));
  } else if (verb == "optionkey" && g_optionForm) {
    unsigned vkey = 0;
    in >> vkey;
    platform::window::InputEvent e;
    e.kind = platform::window::InputEvent::Kind::KeyDown;
    e.vkey = vkey;
    InjectOn(g_optionForm->GetHwnd(), e, 0, 0);
    e.kind = platform::window::InputEvent::Kind::KeyUp;
    InjectOn(g_optionForm->GetHwnd(), e, 0, 0);
    Say("qb optionkey");
  } else if (verb == "optionlists") {
    Say("qb optionlists " + Readout(g_option, "QuoteBoardOptionLists"));
  } else if (verb == "optionlegs") {
    Say("qb optionlegs " + Readout(g_option, "QuoteBoardOptionLegs"));
  } else if (verb == "optionpng") {
    std::string path;
    in >> path;
    if (g_optionForm) g_optionForm->GetInline()->Redraw();
    Say(std::string("qb optionpng ") + (SaveFormPng(g_optionForm, path) ? "1" : "0"));
  } else if (verb == "gridselect") {
    std::string code;
    in >> code;
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    const korvane::TContractEntry* found = nullptr;
    const bool listed = link && link->GetContracts("", code.c_str(), &found, 1, false) == 1 && found != nullptr &&
                        code == found->ContractNo;
    Say(std::string("qb gridselect ") + (g_grid && listed && g_grid->SelectContract(found, true) ? "1" : "0"));
  } else if (verb == "gridmenu") {
    unsigned id = 0;
    in >> id;
    using Fn = int (*)(korvane::QGridCtrlApi*, unsigned);
    auto fn = reinterpret_cast<Fn>(PluginEntryPoint(g_grid, "QuoteBoardGridMenuCommand"));
    Say("qb gridmenu " + std::to_string(fn ? fn(g_grid, id) : -1));
  } else if (verb == "picker") {
    // The modal run goes on inside this command; the probe's next commands
    // run inside its loop.
    using Fn = int (*)(VLForm*, void (*)(int));
    auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteBoard.so", "QuoteBoardPickerRun"));
    auto* shell = static_cast<korvane::IMainShellApi*>(g_loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
    if (!fn) {
      Say("qb picker none");
      return true;
    }
    if (fn(shell ? shell->GetMainForm() : nullptr, [](int shown) { Say("qb picker " + std::to_string(shown)); }))
      Say("qb picker closed");
  } else if (verb == "pickertree") {
    using Fn = int (*)(char*, int);
    auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteBoard.so", "QuoteBoardPickerTree"));
    std::vector<char> text(1 << 18);
    Say(std::string("qb pickertree ") +
        (fn && fn(text.data(), static_cast<int>(text.size())) >= 0 ? text.data() : "none"));
  } else if (verb == "pickerclose") {
    using Fn = VLForm* (*)();
    auto fn = reinterpret_cast<Fn>(LoadedLibraryEntryPoint("QuoteBoard.so", "QuoteBoardPickerForm"));
    VLForm* form = fn ? fn() : nullptr;
    if (form) {
      platform::window::InputEvent e;
      e.window = form->GetHwnd();
      e.vkey = 0x1B;  // Escape: closes without a choice
      for (auto kind : {platform::window::InputEvent::Kind::KeyDown, platform::window::InputEvent::Kind::KeyUp}) {
        e.kind = kind;
        platform::window::InjectEvent(e);
      }
    }
    Say(std::string("qb pickerclose ") + (form ? "1" : "0"));
  } else if (verb == "spreadgrid") {
    int n = 0;
    in >> n;
    Say("qb spreadgrid " + std::to_string(n) + " " + OpenSpreadGrid(n));
  } else if (verb == "spreadmenu") {
    int n = -1;
    unsigned id = 0;
    in >> n >> id;
    korvane::QGridCtrlApi* grid = n >= 0 && n <= 1 ? g_spreadGrids[n].grid : nullptr;
    using Fn = int (*)(korvane::QGridCtrlApi*, unsigned);
    auto fn = grid ? reinterpret_cast<Fn>(PluginEntryPoint(grid, "QuoteBoardGridMenuCommand")) : nullptr;
    Say("qb spreadmenu " + std::to_string(fn ? fn(grid, id) : -1));
  } else if (verb == "spreadcards") {
    int n = 0;
    in >> n;
    korvane::QGridCtrlApi* grid = n >= 0 && n <= 1 ? g_spreadGrids[n].grid : nullptr;
    if (grid) grid->GetCtrl()->Redraw();
    Say("qb spreadcards " + (grid ? Readout(grid, "QuoteBoardSpreadCards") : std::string("none")));
  } else if (verb == "spreadadd") {
    std::string first, second, name;
    int precision = 0;
    in >> first >> second >> name >> precision;
    Say("qb spreadadd " + AddSpread(first, second, name, precision));
  } else if (verb == "spreaddel") {
    std::string key;
    in >> key;
    auto* link = static_cast<korvane::IClientLink*>(g_loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
    char text[101] = {};
    std::snprintf(text, sizeof text, "%s", key.c_str());
    Say("qb spreaddel " + (link ? std::to_string(link->SpreadConfigDel(text, 0)) : std::string("none")));
  } else if (verb == "spreadpng") {
    int n = 0;
    std::string path;
    in >> n >> path;
    VLForm* form = n >= 0 && n <= 1 ? g_spreadGrids[n].form : nullptr;
    if (form) form->GetInline()->Redraw();
    Say(std::string("qb spreadpng ") + (SaveFormPng(form, path) ? "1" : "0"));
  } else if (verb == "spreadconfigs") {
    Say("qb spreadconfigs " + SpreadConfigKeys());
  } else if (verb == "gridwindows") {
    int shown = 0;
    for (platform::window::Window* w : platform::window::AllWindows()) shown += w->IsVisible() ? 1 : 0;
    Say("qb gridwindows " + std::to_string(shown));
  } else {
    Say("qb unknown " + verb);
  }
  return true;
}
