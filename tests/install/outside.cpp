// A program outside the tree: it sees only the installed headers and
// libraries.
#include <ZeQxBaseLib/ZeQxBaseLib.h>

#include <cstdio>
#include <cwchar>

int main() {
  if (QX::ftoa(2.5, 0) != L"3") return 1;
  CQXException e = CQXException::CreateQXExpWithInfo(L"no table", L"QXDbSource", 7);
  if (e.GetQuickExpReport() != L"Exception: no table LINE: 7 FILE: QXDbSource") return 2;
  std::puts("outside program: ok");
  return 0;
}
