// The UFX adapters' text and key rules, the task table and the skeleton's
// helpers they share with the CTP adapters.
#include <gtest/gtest.h>

#include "GatewayErrorMap.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "UfxHelpers.h"

namespace {

TEST(UfxHelpers, EntrustWayOfTheSiteText) {
  struct Case {
    const char* text;
    bool found;
    char way;
  };
  // What follows the third underscore must be exactly one character. "5" passes, while "55", an
  // empty tail and "w_1" are refused.
  for (const Case& c : {Case{"a_b_c_5", true, '5'}, Case{"a_b_c_55", false, 0}, Case{"a_b_c_", false, 0},
                        Case{"a_b", false, 0}, Case{"", false, 0}, Case{"x_y_z_w_1", false, 0}}) {
    char way = 0;
    EXPECT_EQ(ufx::entrust_way_of(c.text, &way), c.found) << c.text;
    // The way is compared only on success, so the test sets no rule for what a failed call leaves
    // in it.
    if (c.found) EXPECT_EQ(way, c.way) << c.text;
  }
}

TEST(UfxHelpers, ErrorTextsAreCutAtTheirParenthesisOrLength) {
  std::string long230(230, 'x');
  long230[120] = '(';
  // The text is 230 long, over the limit of 200, so it ends just before the parenthesis at index
  // 120. With no parenthesis the limit itself is the cut.
  EXPECT_EQ(ufx::answer_error_text(long230), std::string(120, 'x'));
  EXPECT_EQ(ufx::answer_error_text(std::string(230, 'y')), std::string(200, 'y'));
  std::string short200(200, 'z');
  short200[10] = '(';
  EXPECT_EQ(ufx::answer_error_text(short200), short200);  // 200 or fewer: as it is

  std::string sixty(60, 'a');
  sixty[40] = '(';
  // The same rule with a limit of 50 in place of 200.
  EXPECT_EQ(ufx::unmapped_error_text(sixty), std::string(40, 'a'));
  EXPECT_EQ(ufx::unmapped_error_text(std::string(60, 'b')), std::string(50, 'b'));
  std::string fifty(50, 'c');
  fifty[5] = '(';
  EXPECT_EQ(ufx::unmapped_error_text(fifty), fifty);
  // A GBK character is never split.
  std::string gbk(49, 'd');
  gbk += "\xd6\xd0";
  // The text is 61 bytes and the limit of 50 falls between the two bytes of the GBK character, so
  // the cut moves back to 49.
  EXPECT_EQ(ufx::unmapped_error_text(gbk + "eeeeeeeeee"), std::string(49, 'd'));
}

TEST(UfxHelpers, LeadingZerosAndTakeBefore) {
  // A text of zeros alone keeps them all, so a zero number never turns into an empty text.
  for (auto [in, out] : {std::pair<std::string, std::string>{"000", "000"}, {"0012", "12"}, {"120", "120"}, {"", ""}}) {
    std::string t = in;
    ufx::strip_leading_zeros(t);
    EXPECT_EQ(t, out) << in;
  }
  // The second argument is an end index, itself excluded, and the third the most characters to
  // take: indices 2 to 9 here.
  EXPECT_EQ(gateway::take_before("ABCDEFGHIJKL", 10, 8), "CDEFGHIJ");
  EXPECT_EQ(gateway::take_before("ABCDEFGHI", 7, 5), "CDEFG");
  // An end past the text is pulled back to its last index, 2, so the C is left out.
  EXPECT_EQ(gateway::take_before("ABC", 99, 8), "AB");
  EXPECT_EQ(gateway::take_before("", 3, 8), "");
  // The eight characters before index 8, not the last eight of the text, which would be 40105123.
  EXPECT_EQ(gateway::right8("20240105123", 8), "20240105");
}

TEST(UfxHelpers, PositionKeyText) {
  // The spaces around cu go before padding. It is then right-aligned in 8 columns and 2309 in the
  // next 8.
  EXPECT_EQ(ufx::position_key_text('F', " cu ", "2309", "B", "T", 'Y', 'N'), "F       cu    2309 B T Y N");
  // A second text of 9 characters takes the 16-wide form and drops the first.
  EXPECT_EQ(ufx::position_key_text('O', "cu", "2309C6000", "S", "T", 'N', 'N'), "O        2309C6000 S T N N");
  // Uncut, this key would have 53 characters.
  EXPECT_LE(ufx::position_key_text('O', "x", std::string(40, 'y'), "zzzz", "w", 'a', 'b').size(), 50u);
}

TEST(UfxHelpers, TaskKindsAndTheirOperations) {
  // Kinds without a slot include gaps inside the range, not only numbers beyond its ends.
  for (int kind : {16, 17, 24, 25, 29, 30, -1, 1000}) EXPECT_EQ(ufx::task_slot(kind), -1) << kind;
  struct Case {
    int kind, slot;
  };
  // Slots don't follow the order of the kinds (12 gives 16, 15 gives 13), and 26 and 27 share 23,
  // so a slot can't always be turned back into its kind.
  for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{6, 8}, Case{7, 12}, Case{8, 7}, Case{12, 16}, Case{13, 15},
                        Case{14, 14}, Case{15, 13}, Case{18, 17}, Case{19, 18}, Case{26, 23}, Case{27, 23}, Case{28, 24}})
    EXPECT_EQ(ufx::task_slot(c.kind), c.slot) << c.kind;
}

TEST(UfxHelpers, HostPortOsNameAndDates) {
  std::string host;
  int port = 0;
  EXPECT_TRUE(ufx::split_host_port("127.0.0.1:41213", &host, &port));
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 41213);
  // The split is at the last colon, which keeps an IPv6 host whole.
  EXPECT_TRUE(ufx::split_host_port("::1:41213", &host, &port));
  EXPECT_EQ(host, "::1");
  EXPECT_FALSE(ufx::split_host_port("127.0.0.1:", &host, &port));
  EXPECT_FALSE(ufx::split_host_port("nohost", &host, &port));
  const std::string os = ufx::os_name_text();
  EXPECT_EQ(os.rfind("Linux ", 0), 0u);
  EXPECT_LE(os.size(), 31u);
  EXPECT_EQ(ufx::date_int_to_text(20230601), "2023-06-01");
  EXPECT_EQ(ufx::first_digit_pos("ab3c", 4), 2);
  EXPECT_EQ(ufx::first_digit_pos("abc", 3), -1);
  // The second argument bounds the search, so a length of 0 finds nothing even in a text that
  // starts with a digit.
  EXPECT_EQ(ufx::first_digit_pos("1", 0), -1);
}

TEST(UfxHelpers, SecretsRestoreOnlyIntoTheTextAndWipe) {
  char scrambled[31];
  gateway::scramble(scrambled, "sim123456");
  EXPECT_EQ(gateway::unscramble(scrambled), "sim123456");
  char empty[31] = {};
  EXPECT_EQ(gateway::unscramble(empty), "");
  std::string secret = "pin";
  gateway::wipe(secret);
  // Zeroing the bytes alone would leave a length of 3 and fail here.
  EXPECT_TRUE(secret.empty());
}

TEST(UfxHelpers, ErrorMapOfALanguage) {
  const std::string dir = "/p/";
  EXPECT_EQ(gateway::error_map_path(dir, "hundsungateway", 1028), "/p/config/tradeapi/hundsungateway.errormap.cht.pub");
  EXPECT_EQ(gateway::error_map_path(dir, "hundsungateway", 2052), "/p/config/tradeapi/hundsungateway.errormap.chs.pub");
  // Chinese (Hong Kong) reads the English map: only 1028 selects the traditional one.
  EXPECT_EQ(gateway::error_map_path(dir, "hundsungateway", 3076), "/p/config/tradeapi/hundsungateway.errormap.enu.pub");
  for (const char* lang : {"chs", "cht", "enu"}) {
    const std::string path = std::string(HUNDSUN_CONFIG_DIR) + "/hundsungateway.errormap." + lang + ".pub";
    for (int code : {-2, -1, 1, 2, 953015, 953016, 953017, 9001, 9002, 9003, 9004})
      EXPECT_FALSE(gateway::error_text(path, L"HundsunGateway", code).empty()) << lang << " " << code;
    // A code absent from the map gives an empty text, which is what makes the non-empty checks
    // above meaningful.
    EXPECT_TRUE(gateway::error_text(path, L"HundsunGateway", -10000).empty()) << lang;
  }
}

TEST(UfxHelpers, TraditionalTextForTraditionalUsersOnly) {
  // The language outlives the test, so it is saved here and put back at the end for the tests that
  // run later in the process.
  const uint16_t before = gateway::module_language();
  char text[201] = "\xd6\xd0\xb9\xfa";  // 中国 in GBK
  gateway::set_module_language(2052);
  // The conversion works in place. Under 2052 the bytes must stay as they were, since the 1028
  // step converts the same buffer.
  gateway::to_traditional(text);
  EXPECT_STREQ(text, "\xd6\xd0\xb9\xfa");
  gateway::set_module_language(1028);
  gateway::to_traditional(text);
  EXPECT_STREQ(text, "\xa4\xa4\xb0\xea");  // 中國 in Big5
  gateway::set_module_language(before);
}

}  // namespace
