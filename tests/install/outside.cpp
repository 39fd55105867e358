// A program outside the tree: it sees only the installed headers and
// libraries, and the umbrella header alone gives it every type it uses.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include <cstdio>
#include <cwchar>

namespace {

// ExecuteSQL takes a recordset; the host needs no platform header for it.
int RunQuery(CQxDataSource& source, Zelkor::CADORecordset& rows) { return source.ExecuteSQL(L"SELECT 1", rows); }

}  // namespace

int main(int argc, char** argv) {
  if (QX::ftoa(2.5, 0) != L"3") return 1;
  CQXException e = CQXException::CreateQXExpWithInfo(L"no table", L"QXDbSource", 7);
  if (e.GetQuickExpReport() != L"Exception: no table LINE: 7 FILE: QXDbSource") return 2;
  // Not open: 0, and the reason beside it.
  CQxDataSource source;
  Zelkor::CADORecordset rows;
  if (RunQuery(source, rows) != 0 || GetLastError() == ERROR_SUCCESS) return 3;
  // The library lies in the install's library folder, so the install
  // folder is the prefix.
  if (argc > 1) {
    const std::string install = zeqx::WideToUtf8(QX::GetInstallPath().GetString());
    if (install != argv[1]) {
      std::printf("install folder %s, expected %s\n", install.c_str(), argv[1]);
      return 4;
    }
  }
  std::puts("outside program: ok");
  return 0;
}
