// The theme: the colour table over (skin, option) with its cache, the
// geometry helpers, the fifteen text formats and the icon font, drawn into
// image targets with the installation's own icon font.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "FreshProcess.h"
#include "IconFont.h"
#include "Log.h"
#include "ThemeColors.h"
#include "Texts.h"
#include "ThemeTextFormats.h"
#include "platform/gfx/Gfx.h"

namespace {

namespace gfx = platform::gfx;
using autoorder::ThemeColors;
using autoorder::ThemeTextFormats;

// Table() and both cached values are static, so a case steers them only through the source it
// hands to Rebuild. GetOption gives the same answer for every key; the keys it was asked for are
// recorded so a case can check them. skin and option are public, so a case can change one of them
// between two Rebuild calls.
class FixedTheme : public autoorder::ThemeSource {
 public:
  FixedTheme(int skin, int option) : skin(skin), option(option) {}
  int GetSkinId() override { return skin; }
  int GetOption(int key) override {
    keys.push_back(key);
    return option;
  }
  int skin, option;
  std::vector<int> keys;
};

// Answers skin 1 and option 1 although it is not available. A Rebuild that skipped the Available
// check would take these values and turn entry 2 from 0x8767A5 into the 0x3C3C4A of skin 1.
class MissingShell : public autoorder::ThemeSource {
 public:
  bool Available() override { return false; }
  int GetSkinId() override { return 1; }
  int GetOption(int) override { return 1; }
};

// 0xRRGGBB of an entry; -1 when its alpha is not 1.
long Rgb(int entry) {
  // Adding 0.5 before the cut to an integer undoes the division by 255: 0x87 is 135, and a product
  // of 134.99999 would otherwise end as 134. A colour lies between 0 and 0xFFFFFF, so -1 cannot be
  // mistaken for one; an entry that was never filled has alpha 0 and gives -1.
  const D3DCOLORVALUE c = ThemeColors::Color(entry);
  if (c.a != 1.0f) return -1;
  return (long(c.r * 255 + 0.5f) << 16) | (long(c.g * 255 + 0.5f) << 8) | long(c.b * 255 + 0.5f);
}

TEST(AutoOrderThemeColors, MakeColorFSplitsTheChannelsAndKeepsTheAlpha) {
  // Red is the high byte and blue the low one. The alpha is an argument of its own that defaults
  // to 1, as the last check shows.
  const D3DCOLORVALUE c = autoorder::MakeColorF(0x8767A5, 0.5f);
  EXPECT_FLOAT_EQ(c.r, 0x87 / 255.0f);
  EXPECT_FLOAT_EQ(c.g, 0x67 / 255.0f);
  EXPECT_FLOAT_EQ(c.b, 0xA5 / 255.0f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(autoorder::MakeColorF(0xFFFFFF).a, 1.0f);
}

TEST(AutoOrderThemeColors, TheFirstRebuildFillsTheTableAlsoAtSkinZeroOptionZero) {
  // Needs a process of its own: the table and the cached pair last as long as the process, so a
  // case that ran earlier would already have filled them.
  aotest::ExpectInFreshProcess([] {
    int failures = 0;
    // The cached pair starts at 3 and 2, which differs from the 0 and 0 used next. Were it to
    // start at zeros, the first Rebuild would look unchanged and leave every entry empty.
    AO_CHECK(failures, ThemeColors::CachedSkin() == 3 && ThemeColors::CachedOption() == 2);
    AO_CHECK(failures, ThemeColors::Color(2).a == 0.0f);
    FixedTheme zero(0, 0);
    ThemeColors::Rebuild(&zero);
    // One Rebuild asks for exactly one option, the one with key 3.
    AO_CHECK(failures, zero.keys == std::vector<int>{3});
    AO_CHECK(failures, Rgb(2) == 0x8767A5);
    AO_CHECK(failures, Rgb(59) == 0xFF3C38);
    AO_CHECK(failures, Rgb(60) == 0x0BA325);
    AO_CHECK(failures, ThemeColors::CachedSkin() == 0 && ThemeColors::CachedOption() == 0);
    // Entries no window draws keep their place and stay empty.
    for (int gap : {16, 33, 34, 35, 36}) AO_CHECK(failures, ThemeColors::Color(gap).a == 0.0f);
    return failures;
  });
}

TEST(AutoOrderThemeColors, AnUnchangedRebuildLeavesAPlantedValueAndTheOptionAloneRewrites) {
  FixedTheme theme(0, 0);
  ThemeColors::Rebuild(&theme);
  // Writes through Table() mark two entries with colours the theme does not give them, so a
  // Rebuild that rewrote the table would show.
  ThemeColors::Table()[2] = autoorder::MakeColorF(0x010203);
  ThemeColors::Table()[59] = autoorder::MakeColorF(0x040506);
  ThemeColors::Rebuild(&theme);
  EXPECT_EQ(Rgb(2), 0x010203) << "same skin and option: untouched";
  EXPECT_EQ(Rgb(59), 0x040506);

  // Entry 2 has the same colour under both options, so its return from the planted value shows
  // that the rewrite covers more than the pairs that depend on the option.
  theme.option = 1;
  ThemeColors::Rebuild(&theme);
  EXPECT_EQ(Rgb(2), 0x8767A5) << "the option alone rewrites the whole table";
  // Each pair trades its two colours when the option is set: entry 59 goes from 0xFF3C38 to
  // 0x0BA325 while entry 60 goes the other way.
  const struct {
    int a, b;
    long a0, b0;
  } pairs[] = {{59, 60, 0xFF3C38, 0x0BA325},
               {38, 39, 0xFFE1E1, 0xC8EDCE},
               {52, 53, 0xFFE1E1, 0xC8EDCE},
               {58, 61, 0xCC2428, 0x0F9526}};
  for (const auto& p : pairs) {
    EXPECT_EQ(Rgb(p.a), p.b0) << "entry " << p.a << " with the option set";
    EXPECT_EQ(Rgb(p.b), p.a0) << "entry " << p.b << " with the option set";
  }
  theme.option = 0;
  ThemeColors::Rebuild(&theme);
  for (const auto& p : pairs) {
    EXPECT_EQ(Rgb(p.a), p.a0) << "entry " << p.a;
    EXPECT_EQ(Rgb(p.b), p.b0) << "entry " << p.b;
  }
}

TEST(AutoOrderThemeColors, EntriesBySkinAndOption) {
  // Option 7 gives entry 59 the same colour as option 1, so a nonzero option need not be 1. Skin 5
  // gives entry 2 the colour of skin 1. Under skin 1 the entries 115 and 116 do not simply trade
  // places: the red is 0xFF9696 in entry 115 with option 0, but 0xFF501E in entry 116 with option
  // 1.
  const struct {
    int skin, option, entry;
    long rgb;
  } cases[] = {
      {0, 0, 2, 0x8767A5},   {0, 0, 10, 0xE3E6E9},  {0, 0, 115, 0xFF0000}, {0, 0, 116, 0x55A500},
      {0, 1, 115, 0x55A500}, {0, 1, 116, 0xFF0000}, {0, 7, 59, 0x0BA325},  {1, 0, 2, 0x3C3C4A},
      {1, 0, 10, 0xC8C8C8},  {1, 0, 115, 0xFF9696}, {1, 0, 116, 0x00FF00}, {1, 1, 115, 0x00FF00},
      {1, 1, 116, 0xFF501E}, {2, 3, 115, 0x00FF00}, {2, 3, 116, 0xFF501E}, {5, 0, 2, 0x3C3C4A},
      {1, 0, 0, 0x00FF00},   {0, 0, 1, 0xFFFFFF},   {1, 1, 49, 0x68767B},  {1, 0, 117, 0xA0A0A0},
  };
  for (const auto& c : cases) {
    FixedTheme theme(c.skin, c.option);
    ThemeColors::Rebuild(&theme);
    EXPECT_EQ(Rgb(c.entry), c.rgb) << "skin " << c.skin << " option " << c.option << " entry " << c.entry;
  }
}

TEST(AutoOrderThemeColors, SkinsOneAndTwoGiveIdenticalTables) {
  for (int option : {0, 1}) {
    FixedTheme one(1, option);
    ThemeColors::Rebuild(&one);
    // Copied out, since there is one table and the next Rebuild writes over it.
    std::vector<D3DCOLORVALUE> first(ThemeColors::Table(), ThemeColors::Table() + ThemeColors::kCount);
    FixedTheme two(2, option);
    ThemeColors::Rebuild(&two);
    EXPECT_EQ(std::memcmp(first.data(), ThemeColors::Table(), sizeof(D3DCOLORVALUE) * ThemeColors::kCount), 0)
        << "option " << option;
    // Shows that the second Rebuild took effect; had it been skipped, the comparison above would
    // have matched the table with itself.
    EXPECT_EQ(ThemeColors::CachedSkin(), 2);
  }
}

TEST(AutoOrderThemeColors, WithoutASourceTheTableStays) {
  // Fills the table with a known state first; the three Rebuild calls below each lack a usable
  // source in a different way and must leave both the colours and the cached skin alone.
  FixedTheme theme(0, 0);
  ThemeColors::Rebuild(&theme);
  MissingShell missing;
  ThemeColors::Rebuild(&missing);
  ThemeColors::Rebuild(nullptr);
  autoorder::MainShellThemeSource noShell(nullptr);
  ThemeColors::Rebuild(&noShell);
  EXPECT_EQ(Rgb(2), 0x8767A5);
  EXPECT_EQ(ThemeColors::CachedSkin(), 0);
  // An index just below or just past the table gives an empty colour with alpha 0.
  EXPECT_EQ(ThemeColors::Color(-1).a, 0.0f);
  EXPECT_EQ(ThemeColors::Color(ThemeColors::kCount).a, 0.0f);
}

TEST(AutoOrderGeometry, PtInRectFIsStrictlyInside) {
  // The sides are left 10, top 20, right 30, bottom 40, so a point counts only when 10 < x < 30
  // and 20 < y < 40. Points on an edge or a corner are outside, and (11, 21) and (29, 39) are the
  // innermost corners that still count.
  const D2D_RECT_F r{10, 20, 30, 40};
  const struct {
    int x, y;
    bool in;
  } cases[] = {{10, 30, false}, {30, 30, false}, {20, 20, false}, {20, 40, false}, {9, 30, false},
               {20, 30, true},  {11, 21, true},  {29, 39, true},  {10, 20, false}, {30, 40, false}};
  for (const auto& c : cases) EXPECT_EQ(autoorder::PtInRectF(r, c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(AutoOrderGeometry, InflateRectFRefusesANegativeSizeAndNull) {
  // The amount applies to both sides, so the 4 wide rectangle changes by twice dx: -3 would leave
  // -2 and is refused, while -2 leaves exactly 0 and is accepted. The height of 10 behaves alike
  // at -6 and -5. A refused call leaves all four sides as they were.
  const struct {
    float dx, dy;
    bool ok;
    D2D_RECT_F after;
  } cases[] = {
      {-3, 0, false, {0, 0, 4, 10}}, {-2, 0, true, {2, 0, 2, 10}}, {0, -6, false, {0, 0, 4, 10}},
      {0, -5, true, {0, 5, 4, 5}},   {1, 2, true, {-1, -2, 5, 12}},
  };
  for (const auto& c : cases) {
    D2D_RECT_F r{0, 0, 4, 10};
    EXPECT_EQ(autoorder::InflateRectF(&r, c.dx, c.dy), c.ok) << c.dx << "," << c.dy;
    EXPECT_EQ(r.left, c.after.left);
    EXPECT_EQ(r.top, c.after.top);
    EXPECT_EQ(r.right, c.after.right);
    EXPECT_EQ(r.bottom, c.after.bottom);
  }
  EXPECT_FALSE(autoorder::InflateRectF(nullptr, 1, 1));
}

// Ink of one glyph drawn white on black into an image target.
int GlyphInk(gfx::TextFormat* format, wchar_t glyph) {
  // Every call draws into a new black target, so counts from separate calls can be compared. White
  // on black gives equal channels, which is why reading red is enough; the threshold of 128 leaves
  // out the faint pixels at a glyph's edge.
  auto target = gfx::RenderTarget::CreateImageTarget(40, 40);
  target->BeginDraw();
  target->Clear({0, 0, 0, 1});
  gfx::SolidBrush white({1, 1, 1, 1});
  target->DrawText(std::wstring_view(&glyph, 1), *format, {0, 0, 40, 40}, white);
  EXPECT_EQ(target->EndDraw(), 0);
  int ink = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ink += gfx::PixelR(target->ReadPixel(x, y)) > 128 ? 1 : 0;
  return ink;
}

TEST(AutoOrderTextFormats, TheFifteenFormatsAsTheirTableGivesThem) {
  ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
  // Rows 0 to 9 are the text formats and 10 to 14 the icon ones. The two groups also differ in
  // locale, where the text formats spell it with an underscore, and in trimming: text is cut at a
  // character with an ellipsis, icons are not trimmed.
  const struct {
    float size;
    int weight;
    bool icon;
  } rows[ThemeTextFormats::kCount] = {{9, 400, false},  {11, 400, false}, {12, 400, false}, {12, 600, false},
                                      {13, 400, false}, {13, 600, false}, {14, 400, false}, {14, 600, false},
                                      {15, 400, false}, {15, 600, false}, {13, 400, true},  {14, 400, true},
                                      {15, 400, true},  {18, 400, true},  {24, 400, true}};
  for (int i = 0; i < ThemeTextFormats::kCount; ++i) {
    gfx::TextFormat* f = ThemeTextFormats::Get(i);
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->GetFontSize(), rows[i].size) << i;
    EXPECT_EQ(int(f->GetFontWeight()), rows[i].weight) << i;
    EXPECT_EQ(f->GetFontFamilyName(), rows[i].icon ? L"iconfont" : L"SimSun") << i;
    EXPECT_EQ(f->GetLocaleName(), rows[i].icon ? L"en-us" : L"en_us") << i;
    const gfx::Trimming t = f->GetTrimming();
    if (rows[i].icon) {
      EXPECT_FALSE(t.ellipsis) << i;
      EXPECT_EQ(t.granularity, gfx::TrimmingGranularity::None) << i;
    } else {
      EXPECT_TRUE(t.ellipsis) << i;
      EXPECT_EQ(t.granularity, gfx::TrimmingGranularity::Character) << i;
    }
  }
  EXPECT_EQ(ThemeTextFormats::Get(-1), nullptr);
  EXPECT_EQ(ThemeTextFormats::Get(15), nullptr);
  // The named getters return the very objects of the table, not copies, so a change in the row
  // order has to be matched in them.
  EXPECT_EQ(ThemeTextFormats::GetText13(), ThemeTextFormats::Get(4));
  EXPECT_EQ(ThemeTextFormats::GetBold13(), ThemeTextFormats::Get(5));
  EXPECT_EQ(ThemeTextFormats::GetBold14(), ThemeTextFormats::Get(7));
  EXPECT_EQ(ThemeTextFormats::GetIcon14(), ThemeTextFormats::Get(11));
  EXPECT_EQ(ThemeTextFormats::GetIcon15(), ThemeTextFormats::Get(12));
}

// A second Build makes a new set and frees the first (the leak checker
// would report the first set otherwise); the new set draws.
TEST(AutoOrderTextFormats, ASecondBuildReplacesTheFirstSet) {
  ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
  gfx::TextFormat* first = ThemeTextFormats::Get(4);
  ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
  // The second Build has freed the first set, so the old pointer may only be compared, not
  // followed.
  EXPECT_NE(ThemeTextFormats::Get(4), first);
  EXPECT_GT(GlyphInk(ThemeTextFormats::Get(4), L'W'), 10);
  autoorder::InitThemeFonts(2052);
  EXPECT_NE(ThemeTextFormats::Get(4), nullptr) << "the formats exist: InitThemeFonts builds nothing again";
}

TEST(AutoOrderIconFont, TheFontIsLoadedOncePerProcessOverTwoBuilds) {
  aotest::ExpectInFreshProcess([] {
    int failures = 0;
    // The family must not resolve before the first Build; this holds only in a process where no
    // other case has loaded the font yet.
    AO_CHECK(failures, gfx::ResolveFontFamily(L"iconfont", L"\xE64B") != "iconfont");
    ThemeTextFormats::Build(autoorder::Utf8ToWString(KORVANE_DIST));
    AO_CHECK(failures, gfx::ResolveFontFamily(L"iconfont", L"\xE64B") == "iconfont");
    const int ink = GlyphInk(ThemeTextFormats::Get(12), autoorder::kGlyphClose);
    AO_CHECK(failures, ink > 10);
    // A second build from a folder without the font keeps the first result.
    ThemeTextFormats::Build(L"/nonexistent-autoorder-install");
    // Returns true although the folder does not exist: the result of the first load stands for the
    // process, whatever folder is passed later. The equal ink below shows that the rebuilt format
    // still draws with the loaded font.
    AO_CHECK(failures, autoorder::LoadIconFontCollection(L"/nonexistent-autoorder-install"));
    AO_CHECK(failures, GlyphInk(ThemeTextFormats::Get(12), autoorder::kGlyphClose) == ink);
    return failures;
  });
}

TEST(AutoOrderIconFont, WithoutTheFileTheIconFormatsExistAndAGlyphDraws) {
  aotest::ExpectInFreshProcess([] {
    int failures = 0;
    // The process id keeps runs that go on at the same time out of each other's folder.
    const std::string empty = std::filesystem::temp_directory_path() / ("autoorder-nofont-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty + "/config");
    std::filesystem::create_directories(empty + "/log");
    // Must come before Build, so that the message about the failed load lands in the folder read
    // below.
    autoorder::AutoOrderLog().SetFolder(empty);
    ThemeTextFormats::Build(std::wstring(empty.begin(), empty.end()));
    std::ifstream log(empty + "/log/AutoOrder.log");
    const std::string line((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    AO_CHECK(failures, line.find("config/iconfont.ttf could not be loaded") != std::string::npos);
    // A failed load is kept as well: even the folder that has the font gives false afterwards.
    AO_CHECK(failures, !autoorder::LoadIconFontCollection(autoorder::Utf8ToWString(KORVANE_DIST)));
    for (int i = ThemeTextFormats::kFirstIcon; i < ThemeTextFormats::kCount; ++i) {
      AO_CHECK(failures, ThemeTextFormats::Get(i) != nullptr);
      // The ink is not checked, because the glyph comes from some other family here; the call only
      // has to draw and end without an error.
      if (ThemeTextFormats::Get(i)) GlyphInk(ThemeTextFormats::Get(i), autoorder::kGlyphDialogIcon);
    }
    AO_CHECK(failures, gfx::ResolveFontFamily(L"iconfont", L"\xE64B") != "iconfont");
    std::filesystem::remove_all(empty);
    return failures;
  });
}

}  // namespace
