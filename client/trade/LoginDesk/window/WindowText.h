// Small helpers of the login window's panels and pickers.
#pragma once
#include <cstddef>
#include <string>

class VCEdit;
class VLCtrl;

namespace logindesk {

struct TLoginCompany;
struct TLoginSite;

// The company's display name (GBK) as wide text.
std::wstring CompanyName(const TLoginCompany* company);
// "short name site name" of a site, or the site name alone.
std::wstring SiteBoxText(const TLoginSite* site);
// An edit's text, at most maxChars characters (the buffer is wiped).
std::wstring EditText(const VCEdit* edit, std::size_t maxChars);
// A control's top-left corner on the screen; false when it is on no form.
bool ScreenPos(VLCtrl* ctrl, int& x, int& y);

}  // namespace logindesk
