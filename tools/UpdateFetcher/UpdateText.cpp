#include "UpdateText.h"

#include "platform/Codepage.h"

namespace updatefetcher {
namespace {

struct Row {
  const wchar_t* english;
  const wchar_t* traditional;
  const wchar_t* simplified;
};

constexpr Row kTexts[kTextCount] = {
    {L"Login Directory Server Failed", L"登陸目錄服務器失敗", L"登陆目录服务器失败"},
    {L"The local is the Latest Version", L"已經是最新版本", L"已经是最新版本"},
    {L"Failed to get update list", L"獲取更新列表失敗", L"获取更新列表失败"},
    {L"Login Source Server Failed", L"登陸更新服務器失敗", L"登陆更新服务器失败"},
    {L"Download Failed", L"下載更新失敗", L"下载更新失败"},
    {L"Not updated to the latest version", L"未更新到最新版本", L"未更新到最新版本"},
    {L"Closing Main Program...", L"正在關閉主程序...", L"正在关闭主程序..."},
    {L"Backing up data...", L"正在備份數據...", L"正在备份数据..."},
    {L"Upgrading,please wait...", L"升級中，請稍後...", L"升级中，请稍后..."},
    {L"Downloading File ", L"正在下載文件", L"正在下载文件"},
    {L"Updating File ", L"正在更新文件", L"正在更新文件"},
    {L"Restoring, please wait", L"版本回退中，请稍后...", L"版本回退中，请稍后..."},
};

}  // namespace

const wchar_t* UpdateText(int id, int langId) {
  if (id < 0 || id >= kTextCount) return L"";
  const Row& row = kTexts[id];
  return langId == 1033 ? row.english : langId == 1028 ? row.traditional : row.simplified;
}

std::string UpdateTextUtf8(int id, int langId) {
  return platform::FromWide(UpdateText(id, langId), platform::kCodePageUtf8);
}

}  // namespace updatefetcher
