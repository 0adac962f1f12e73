// Who this terminal is to a broker: the local IP address, the MAC address
// behind it (or a stable substitute id), and the certificate folder of a
// certificate login.
#pragma once
#include <string>
#include <string_view>

namespace gateway {

// The first IPv4 address of the local host name, cut to maxChars; false
// when the name does not resolve.
bool local_ip(std::string& out, size_t maxChars);
// The MAC address ("00-1A-2B-3C-4D-5E") of the interface carrying ip, else
// the substitute id of local_guid_text.
std::string mac_for_ip(std::string_view ip, const std::string& programDir);
// The substitute id from key GUID of section LocalInfo in
// <programDir>config/TalloAccessApi.Key.pri (guid_text of it).
std::string local_guid_text(const std::string& programDir);
// At most 32 characters, '0'-padded on the left to 32, dashed 12-4-4-12, upper case.
std::string guid_text(std::string_view value);
// Certificate folder of a login: <programDir><link>data<broker>/, made and
// filled from <programDir>config/cert/<link><broker>/ when missing. Both
// names are percent-encoded. Returns the folder.
std::string prepare_cert_folder(const std::string& programDir, std::string_view linkText, std::string_view brokerNo);
// Copies the plain files (not the folders) of src into dst: -1 when either
// is missing, -3 when src cannot be listed, else 1.
int copy_folder_files(const std::string& src, const std::string& dst);

}  // namespace gateway
