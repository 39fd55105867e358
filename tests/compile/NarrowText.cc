// Calls that must not compile: a narrow string where text is wide. Each
// CASE is one call; CASE 0 is the same calls with wide text, which must
// compile, so that a failure of the others is the narrow string's doing.
#include "ZeQxBaseLib.h"

void Calls(CQXDataNode& node) {
#if CASE == 0
  QX::SetQXKey(L"Layer", L"Axis layer");
  node.SetAt(L"Layer", L"Axis layer");
  node.SetAt(0, L"Axis layer");
  node.SetValue(L"Beam\\Layer", L"Axis layer");
#elif CASE == 1
  QX::SetQXKey(L"Layer", "Axis layer");  // would pick the bool overload and store True
#elif CASE == 2
  node.SetAt(L"Layer", "Axis layer");
#elif CASE == 3
  node.SetAt(0, "Axis layer");
#elif CASE == 4
  node.SetValue(L"Beam\\Layer", "Axis layer");
#endif
}
