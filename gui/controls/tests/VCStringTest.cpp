// VCString: growth, insertion, deletion in both directions, replacement,
// bounded copies, self-assignment.
#include <gtest/gtest.h>

#include <string>

#include "VCString.h"

namespace {

// Edits VCString objects and compares the whole content after each step. Text builds its result
// from pointer and length, so a wrong length fails as surely as a wrong character, and it turns
// the null text of a string without a block into an empty one.
std::wstring Text(const VCString& s) { return s.GetText() ? std::wstring(s.GetText(), s.GetLength()) : L""; }

TEST(VCString, NewStringHasNoBlockAndCopiesEmpty) {
  VCString s;
  EXPECT_FALSE(s.HasBlock());
  EXPECT_EQ(s.GetText(), nullptr);
  wchar_t buf[10] = {L'x', L'y'};
  s.CopyTo(buf, 10);
  EXPECT_EQ(buf[0], 0);
  // A null buffer must be ignored even with a nonzero size.
  s.CopyTo(nullptr, 10);
}

TEST(VCString, GrowsByHalfAgainTheNeededRoom) {
  VCString s;
  s.Insert(L"abc", 3, 0);
  EXPECT_EQ(s.GetLength(), 3u);
  // Three characters and the terminator need 4, and half again makes 6.
  EXPECT_EQ(s.GetCapacity(), 6u);
  EXPECT_EQ(Text(s), L"abc");
  // The count 0xFFFFFFFF takes the source up to its terminator.
  s.Insert(L"XY", 0xFFFFFFFFu, 1);
  EXPECT_EQ(Text(s), L"aXYbc");
  // Position 99 is past the end, so the text is appended.
  s.Insert(L"!", 1, 99);
  EXPECT_EQ(Text(s), L"aXYbc!");
  EXPECT_EQ(s.GetText()[s.GetLength()], 0);
}

TEST(VCString, SetLengthCutsOrPadsWithSpaces) {
  VCString s;
  s.Assign(L"abc");
  s.SetLength(5);
  EXPECT_EQ(Text(s), L"abc  ");
  s.SetLength(1);
  EXPECT_EQ(Text(s), L"a");
}

// A positive count deletes from pos onward, a negative one the characters before pos. A pos at or
// past the end deletes nothing.
struct DeleteCase {
  unsigned pos;
  int count;
  const wchar_t* expected;
};

TEST(VCString, DeleteTable) {
  const DeleteCase cases[] = {
      {3, -2, L"ade"},  // the two characters before 3
      {1, -3, L"de"},   // fewer than 3 before 1: the first three
      {5, 1, L"abcde"}, {6, 1, L"abcde"}, {1, 2, L"ade"}, {2, 0, L"abcde"}, {3, 10, L"abc"},
  };
  for (const DeleteCase& c : cases) {
    VCString s;
    s.Assign(L"abcde");
    s.Delete(c.pos, c.count);
    EXPECT_EQ(Text(s), c.expected) << c.pos << "," << c.count;
  }
}

TEST(VCString, ReplaceWithCharOverwritesInsertsOrAppends) {
  VCString s;
  s.Assign(L"abcde");
  s.ReplaceWithChar(2, L'Z', 1);
  EXPECT_EQ(Text(s), L"abZde");
  s.ReplaceWithChar(5, L'!', 1);
  EXPECT_EQ(Text(s), L"abZde!");
  s.ReplaceWithChar(1, L'-', 0);
  EXPECT_EQ(Text(s), L"a-bZde!");
  // Removes the two characters before 4, b and Z, and puts # in their place at 2.
  s.ReplaceWithChar(4, L'#', -2);  // a selection that ends at 4
  EXPECT_EQ(Text(s), L"a-#de!");
  VCString empty;
  empty.ReplaceWithChar(3, L'q', 1);
  EXPECT_EQ(Text(empty), L"q");
}

TEST(VCString, SelfAssignmentAndOwnTextInsertion) {
  VCString s;
  s.Assign(L"hello");
  // Source and destination are the same block, so it must not be released or cleared before the
  // copy.
  s.Assign(s.GetText());
  EXPECT_EQ(Text(s), L"hello");
  // Inserting the string's own text while it grows must not read freed memory.
  s.Insert(s.GetText(), s.GetLength(), 0);
  EXPECT_EQ(Text(s), L"hellohello");
}

TEST(VCString, BoundedCopyAndCase) {
  VCString s;
  s.Assign(L"MiXed");
  wchar_t buf[4];
  // The size counts the terminator: 4 leaves room for three characters, 1 for none.
  s.CopyTo(buf, 4);
  EXPECT_EQ(std::wstring(buf), L"MiX");
  s.CopyTo(buf, 1);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(Text(*s.MakeUpper()), L"MIXED");
  EXPECT_EQ(Text(*s.MakeLower()), L"mixed");
}

}  // namespace
