// The broker notices' HTML turned into plain text by a single pass per rule:
// no regular expression (a one-line notice of a megabyte overflowed the
// kit thread's stack in a backtracking matcher), same results as the rules
// in their order.
#include <cctype>
#include <string>
#include <string_view>

#include "KstTrade.h"

namespace kingstar {

namespace {

bool line_break(char c) { return c == '\n' || c == '\r'; }

bool starts_with_nocase(std::string_view text, size_t at, std::string_view word) {
  if (at + word.size() > text.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  return true;
}

std::string replace_all(std::string_view text, std::string_view pattern, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  // The text between matches is copied a run at a time, not a byte at a
  // time: a notice may be megabytes long.
  for (size_t i = 0; i < text.size();) {
    const size_t at = text.find(pattern, i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    out.append(replacement);
    i = at + pattern.size();
  }
  return out;
}

// "<( )*name([^>])*>" (attributes) or "<( )*name( )*>": the end of the tag
// starting at `at`, or npos.
size_t tag_end(std::string_view text, size_t at, std::string_view name, bool attributes) {
  if (text[at] != '<') return std::string_view::npos;
  size_t i = at + 1;
  while (i < text.size() && text[i] == ' ') ++i;
  if (!starts_with_nocase(text, i, name)) return std::string_view::npos;
  i += name.size();
  if (attributes) {
    while (i < text.size() && text[i] != '>') ++i;
  } else {
    while (i < text.size() && text[i] == ' ') ++i;
  }
  return i < text.size() && text[i] == '>' ? i + 1 : std::string_view::npos;
}

std::string replace_tag(std::string_view text, std::string_view name, bool attributes, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t at = text.find('<', i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    const size_t end = tag_end(text, at, name, attributes);
    if (end != std::string_view::npos) {
      out.append(replacement);
      i = end;
    } else {
      out.push_back('<');
      i = at + 1;
    }
  }
  return out;
}

// "(<open>).*(</close>)" removed, "." staying on its line: from an opening
// tag to the last closing one on the same line.
std::string remove_block(std::string_view text, std::string_view open, std::string_view close) {
  std::string out;
  out.reserve(text.size());
  // The line of the last opening tag seen and the last closing tag on it,
  // found once a line (many opening tags on one long line stay linear).
  size_t lineEnd = 0, lastClose = std::string_view::npos;
  bool lineKnown = false;
  // Only a line break or the opening tag's first character (either case)
  // can change what happens next: the runs between them are copied whole.
  const char first = open.empty() ? '\0' : open[0];
  const char stops[] = {'\n', '\r', static_cast<char>(std::tolower(static_cast<unsigned char>(first))),
                        static_cast<char>(std::toupper(static_cast<unsigned char>(first)))};
  const std::string_view stopChars(stops, open.empty() ? 2 : 4);
  for (size_t i = 0; i < text.size();) {
    if (!open.empty()) {
      const size_t next = text.find_first_of(stopChars, i);
      if (next == std::string_view::npos) {
        out.append(text.substr(i));
        break;
      }
      out.append(text.substr(i, next - i));
      i = next;
    }
    if (line_break(text[i])) lineKnown = false;
    if (starts_with_nocase(text, i, open)) {
      if (!lineKnown || i >= lineEnd) {
        lineEnd = i;
        while (lineEnd < text.size() && !line_break(text[lineEnd])) ++lineEnd;
        lastClose = std::string_view::npos;
        for (size_t j = lineEnd; j >= i + close.size() && j - close.size() >= i; --j)
          if (starts_with_nocase(text, j - close.size(), close)) {
            lastClose = j - close.size();
            break;
          }
        lineKnown = true;
      }
      if (lastClose != std::string_view::npos && lastClose >= i + open.size()) {
        i = lastClose + close.size();
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

// "<[^>]*>" removed.
std::string remove_tags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t at = text.find('<', i);
    const size_t end = at == std::string_view::npos ? at : text.find('>', at + 1);
    if (end == std::string_view::npos) {
      // No tag closes after here: the rest stays as it is.
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    i = end + 1;
  }
  return out;
}

// "&(.{2,6});" removed: the longest such entity at each '&'.
std::string remove_entities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t at = text.find('&', i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    i = at;
    {
      size_t span = 0;
      for (size_t k = 1; k <= 6 && i + k < text.size() && !line_break(text[i + k]); ++k)
        if (k >= 2 && i + 1 + k < text.size() && text[i + 1 + k] == ';') span = k;
      if (span != 0) {
        i += span + 2;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

}  // namespace

std::string CleanHtmlText(std::string_view html) {
  std::string text = replace_all(html, "/r", " ");
  text = replace_all(text, "/n", " ");
  text = replace_all(text, "/t", " ");
  text = remove_block(text, "<head>", "</head>");
  text = replace_tag(text, "script", true, "<script>");
  text = remove_block(text, "<script>", "</script>");
  text = replace_tag(text, "style", true, "<style>");
  text = remove_block(text, "<style>", "</style>");
  text = replace_tag(text, "td", true, " ");
  text = replace_tag(text, "br", false, "\r");
  text = replace_tag(text, "li", false, "\r");
  text = replace_tag(text, "tr", true, "\r\r");
  text = replace_tag(text, "p", true, "\r\r");
  text = remove_tags(text);
  text = replace_all(text, "&amp;", "&");
  text = replace_all(text, "&nbsp;", " ");
  text = replace_all(text, "&lt;", "<");
  text = replace_all(text, "&gt;", ">");
  text = remove_entities(text);
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return text.substr(begin, end - begin);
}

}  // namespace kingstar
