// The interface holder's reference and QueryInterface rules, the dispatch
// helpers' errors, and the server base with its journal.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>

#include "platform/com/DispatchJournal.h"
#include "platform/com/DispatchObject.h"
#include "platform/mfc/Exceptions.h"

// Interfaces name their IIDs at namespace scope.
struct ISheet : IDispatch {};
// ISheet and IOther add no methods to IDispatch, so the IID is what tells them apart. The two IIDs
// differ in their first field alone.
DECLARE_INTERFACE_ID(ISheet, 0x7C0FFEE1, 0x0001, 0x0002, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A);
struct IOther : IDispatch {};
DECLARE_INTERFACE_ID(IOther, 0x7C0FFEE2, 0x0001, 0x0002, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A);

namespace {

// These ids are the contract between the member table and the calls in the tests. 0x999 must stay
// unused, since the tests take it as an unknown member.
constexpr DISPID kValue = 0x6;
constexpr DISPID kName = 0x6e;
constexpr DISPID kItem = 0xaa;
constexpr DISPID kEcho = 0x100;
constexpr DISPID kFail = 0x101;
constexpr DISPID kThrow = 0x102;

// Counts the Sheet objects alive, raised and lowered by the constructor and destructor. The
// fixture checks it after each test.
int g_live = 0;

// The server object of these tests. Its table maps ids to handlers, and the handlers exchange
// arguments and results through a DispatchCall. A new Sheet starts with one reference, which
// belongs to whoever created it.
class Sheet final : public zeqx::DispatchObject {
 public:
  // The base gets the IID of ISheet, so QueryInterface answers for it although Sheet does not
  // derive from that type.
  Sheet() : DispatchObject(Table(), UUIDOF(ISheet)) { ++g_live; }
  ~Sheet() override { --g_live; }
  static const zeqx::DispatchTable& Table() {
    // The table is a function-local static, built at the first call and shared by the Sheet
    // objects after that. An entry gives the id, the kinds of call, the name and the argument
    // count; Echo gives a minimum of 0 and a maximum of 20. The same id may appear for a get and a
    // put, and the kind of the call selects between them.
    static const zeqx::DispatchTable table(L"Sheet", {
        zeqx::Member<&Sheet::GetValue>(kValue, DISPATCH_PROPERTYGET, L"Value", 0),
        zeqx::Member<&Sheet::PutValue>(kValue, DISPATCH_PROPERTYPUT, L"Value", 1),
        zeqx::Member<&Sheet::GetName>(kName, DISPATCH_PROPERTYGET | DISPATCH_METHOD, L"Name", 0),
        zeqx::Member<&Sheet::PutName>(kName, DISPATCH_PROPERTYPUT, L"Name", 1),
        zeqx::Member<&Sheet::Item>(kItem, DISPATCH_PROPERTYGET, L"Item", 1),
        zeqx::Member<&Sheet::Echo>(kEcho, DISPATCH_METHOD, L"Echo", 0, 20),
        zeqx::Member<&Sheet::Fail>(kFail, DISPATCH_METHOD, L"Fail", 0),
        zeqx::Member<&Sheet::Throw>(kThrow, DISPATCH_METHOD, L"Throw", 1),
    });
    return table;
  }
  HRESULT GetValue(zeqx::DispatchCall& call) { return call.Return(m_value); }
  // Get converts the argument to the type of the target, so the text "7.25" arrives as the number
  // 7.25. Its error becomes the result of the call, and the tests expect a failed put to leave
  // m_value as it was.
  HRESULT PutValue(zeqx::DispatchCall& call) { return call.Get(0, m_value); }
  HRESULT GetName(zeqx::DispatchCall& call) { return call.Return(m_name.c_str()); }
  HRESULT PutName(zeqx::DispatchCall& call) { return call.Get(0, m_name); }
  HRESULT Item(zeqx::DispatchCall& call) {
    LONG index = 0;
    const HRESULT hr = call.Get(0, index);
    // A conversion error or a missing argument goes back unchanged. Going on would use index 0 and
    // report a bad index instead of the real cause.
    if (FAILED(hr)) return hr;
    // Indexes start at 1. For 0 or less the call fails with a description, and the test sees the
    // code as DISP_E_BADINDEX.
    if (index < 1) return call.Fail(static_cast<HRESULT>(0x8002000BL), L"No such sheet.");
    // The new Sheet already has its one reference. Passing false lets the variant take that one
    // over without adding another; with true the object would outlive its last holder and the live
    // count would not return to zero.
    return call.Return(_variant_t(static_cast<IDispatch*>(new Sheet()), false));
  }
  // The count covers every argument passed, including those marked as missing.
  HRESULT Echo(zeqx::DispatchCall& call) { return call.Return(static_cast<long>(call.Count())); }
  HRESULT Fail(zeqx::DispatchCall& call) { return call.Fail(static_cast<HRESULT>(0x800A03ECL), L"Refused."); }
  // Reads its argument with a conversion that may raise, or throws.
  HRESULT Throw(zeqx::DispatchCall& call) {
    const _variant_t arg(call.Arg(0));
    // The argument's type selects the failure: a long throws a standard exception, a bool an MFC
    // one, a short a plain int. Other types go on to the conversion at the end, which raises a
    // _com_error for a text like "abc" and otherwise returns the number.
    if (arg.vt == VT_I4) throw std::runtime_error("broken");
    if (arg.vt == VT_BOOL) AfxThrowFileException(CFileException::fileNotFound, 2, L"book.xlsx");
    if (arg.vt == VT_I2) throw 7;
    return call.Return(static_cast<double>(arg));
  }

 private:
  double m_value = 0;
  std::wstring m_name;
};

// Interfaces are reached through QueryInterface only: an object need not
// derive from the interface types its clients declare.

// Each test starts with fresh objects and ends with every reference given back.
class Dispatch : public ::testing::Test {
 protected:
  // The counter is reset so that a leak in one test is reported there and does not make the
  // following tests fail as well.
  void SetUp() override { g_live = 0; }
  void TearDown() override { EXPECT_EQ(g_live, 0) << "objects leaked or references unbalanced"; }

  // Turns a raised _com_error into its code so that it can be compared; S_OK means that nothing
  // was raised. Other exception types are not caught and fail the test.
  HRESULT Raised(const std::function<void()>& call) {
    try {
      call();
    } catch (const _com_error& e) {
      return e.Error();
    }
    return S_OK;
  }
};

TEST_F(Dispatch, HolderAssignmentAddsAndReleases) {
  auto* a = new Sheet();  // one reference: ours
  auto* b = new Sheet();
  {
    _com_ptr_t<ISheet> holder;
    // The test's own reference and the holder's make 2. The copy below adds a third.
    holder = static_cast<IDispatch*>(a);  // a general object: asked for ISheet
    EXPECT_EQ(a->RefCount(), 2u);
    _com_ptr_t<ISheet> copy = holder;
    EXPECT_EQ(a->RefCount(), 3u);
    copy = copy;  // NOLINT: self-assignment keeps the reference
    EXPECT_EQ(a->RefCount(), 3u);
    // Taking b in releases a. The count of a drops from 3 to 2, held by the test and by copy, and
    // b rises to 2.
    holder = static_cast<IDispatch*>(b);
    EXPECT_EQ(a->RefCount(), 2u);
    EXPECT_EQ(b->RefCount(), 2u);
    // A move hands the reference over, so the count of a stays at 2 while copy becomes empty.
    _com_ptr_t<ISheet> moved = std::move(copy);
    EXPECT_FALSE(copy);  // NOLINT: a moved-from holder is empty
    EXPECT_EQ(a->RefCount(), 2u);
    holder = NULL;
    EXPECT_EQ(b->RefCount(), 1u);
    EXPECT_FALSE(holder);
    // Taking the address gives up what the holder had, so a callee can write a new pointer there
    // without losing a reference. The count of a falls to 1, the test's own.
    ISheet** slot = &moved;  // the out-parameter form releases first
    EXPECT_EQ(a->RefCount(), 1u);
    EXPECT_EQ(*slot, nullptr);
    void* sheet = nullptr;
    ASSERT_EQ(b->QueryInterface(UUIDOF(ISheet), &sheet), S_OK);  // the reference Attach takes over
    // QueryInterface already raised b to 2. Attach takes that reference over without adding one,
    // so the count is still 2 afterwards.
    holder.Attach(static_cast<ISheet*>(sheet));
    EXPECT_EQ(b->RefCount(), 2u);
    // Detach empties the holder without releasing. The caller gets the reference and must release
    // it, which brings b back to 1.
    holder.Detach()->Release();
    holder.Release();  // empty: nothing to do
  }
  EXPECT_EQ(a->RefCount(), 1u);
  EXPECT_EQ(b->RefCount(), 1u);
  a->Release();
  b->Release();
  {
    // Attaching what is held, with a reference of its own, keeps the object.
    IDispatchPtr only(new Sheet(), false);
    // The new reference has to be taken before the old one is dropped: 1, 2, 1. In the opposite
    // order the count would reach 0 and the object would be destroyed while it is being attached.
    only.Attach(only.GetInterfacePtr(), true);
    ASSERT_EQ(g_live, 1);
    EXPECT_EQ(static_cast<Sheet*>(only.GetInterfacePtr())->RefCount(), 1u);
  }
}

TEST_F(Dispatch, HolderQueriesAndStaysEmptyWithoutTheInterface) {
  IDispatchPtr sheet(new Sheet(), false);
  _com_ptr_t<IOther> other(sheet);  // Sheet has no IOther: empty, no error
  EXPECT_FALSE(other);
  _com_ptr_t<ISheet> same(sheet);
  EXPECT_TRUE(same);

  // From a VARIANT: VT_DISPATCH (by value or by reference) is asked; an
  // empty value gives an empty holder; a number is an error.
  const _variant_t byValue(static_cast<IDispatch*>(sheet));
  // The holder asks the object inside the variant for ISheet and keeps its own reference, so
  // variant and holder release independently.
  _com_ptr_t<ISheet> fromVariant = byValue;
  EXPECT_TRUE(fromVariant);
  other = byValue;
  EXPECT_FALSE(other);
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_VARIANT;
  // This variant points at byValue and does not own it, so byValue must stay alive while ref is
  // used. The holder has to follow the pointer to find the object.
  ref.pvarVal = const_cast<_variant_t*>(&byValue);
  _com_ptr_t<ISheet> fromReference = _variant_t(ref);
  EXPECT_TRUE(fromReference);
  _com_ptr_t<ISheet> fromEmpty = _variant_t();
  EXPECT_FALSE(fromEmpty);
  EXPECT_EQ(Raised([] { _com_ptr_t<ISheet> number = _variant_t(3L); }), DISP_E_TYPEMISMATCH);
}

TEST_F(Dispatch, CallsThroughAnEmptyHolderRaiseEPointer) {
  _com_ptr_t<ISheet> empty;
  // The arrow itself must raise. Otherwise AddRef would be called through a null pointer.
  EXPECT_EQ(Raised([&] { empty->AddRef(); }), E_POINTER);
  EXPECT_EQ(Raised([&] { _com_dispatch_propget(empty, kValue); }), E_POINTER);
  EXPECT_EQ(Raised([&] { _com_dispatch_propput(empty, kValue, 1.0); }), E_POINTER);
  EXPECT_EQ(Raised([&] { _com_dispatch_method(empty, kEcho); }), E_POINTER);
}

TEST_F(Dispatch, HelpersCallByDispidAndRaiseWhatTheObjectAnswers) {
  // The temporary takes over the new object's reference, the holder adds its own, and the
  // temporary gives its one back at the end of the statement. One reference remains.
  _com_ptr_t<ISheet> sheet = IDispatchPtr(new Sheet(), false);
  _com_dispatch_propput(sheet, kValue, 12.5);
  EXPECT_EQ(static_cast<double>(_com_dispatch_propget(sheet, kValue)), 12.5);
  _com_dispatch_propput(sheet, kValue, L"7.25");  // converted by the object
  EXPECT_EQ(static_cast<double>(_com_dispatch_propget(sheet, kValue)), 7.25);
  _com_dispatch_propput(sheet, kName, _bstr_t(L"Sheet1"));
  EXPECT_TRUE(_bstr_t(_com_dispatch_propget(sheet, kName)) == L"Sheet1");
  EXPECT_TRUE(_bstr_t(_com_dispatch_method(sheet, kName)) == L"Sheet1");  // a get that is also a method
  // Five arguments of different types are passed, and Echo answers 5 because vtMissing counts too.
  EXPECT_EQ(static_cast<long>(_com_dispatch_method(sheet, kEcho, 1, 2L, 3.0, L"4", vtMissing)), 5);
  {
    _com_ptr_t<ISheet> item = _com_dispatch_propget(sheet, kItem, 2L);
    EXPECT_TRUE(item);
  }

  struct Refusal {
    const char* name;
    std::function<void()> call;
    HRESULT hr;
  };
  // The last four rows match the paths in Sheet::Throw: a text fails in the conversion, 1L is
  // VT_I4, true is VT_BOOL and short{1} is VT_I2. No exception type may leave the object as it is;
  // the caller sees an HRESULT raised as a _com_error.
  const Refusal refusals[] = {
      {"unknown DISPID", [&] { _com_dispatch_propget(sheet, 0x999); }, DISP_E_MEMBERNOTFOUND},
      {"wrong kind", [&] { _com_dispatch_method(sheet, kValue); }, DISP_E_MEMBERNOTFOUND},
      {"too few arguments", [&] { _com_dispatch_propget(sheet, kItem); }, DISP_E_BADPARAMCOUNT},
      {"too many arguments", [&] { _com_dispatch_propget(sheet, kValue, 1L); }, DISP_E_BADPARAMCOUNT},
      {"a text that is no number", [&] { _com_dispatch_propput(sheet, kValue, L"abc"); }, DISP_E_TYPEMISMATCH},
      {"an object for an index", [&] { _com_dispatch_propget(sheet, kItem, static_cast<IDispatch*>(sheet)); },
       DISP_E_TYPEMISMATCH},
      {"a missing index", [&] { _com_dispatch_propget(sheet, kItem, vtMissing); }, DISP_E_PARAMNOTFOUND},
      {"a described failure gives its code", [&] { _com_dispatch_method(sheet, kFail); },
       static_cast<HRESULT>(0x800A03ECL)},
      {"a _com_error inside the object", [&] { _com_dispatch_method(sheet, kThrow, L"abc"); }, DISP_E_TYPEMISMATCH},
      {"another exception inside the object", [&] { _com_dispatch_method(sheet, kThrow, 1L); }, E_FAIL},
      {"an MFC exception inside the object", [&] { _com_dispatch_method(sheet, kThrow, true); }, E_FAIL},
      {"anything else thrown inside the object", [&] { _com_dispatch_method(sheet, kThrow, short{1}); },
       E_UNEXPECTED},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(Raised(r.call), r.hr);
  }
  try {
    // Index 0 takes the failing branch of Item. The description given there must reach the caller,
    // and the source is the name of the object's table.
    _com_dispatch_propget(sheet, kItem, 0L);
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), DISP_E_BADINDEX);
    EXPECT_TRUE(e.Description() == L"No such sheet.");
    EXPECT_TRUE(e.Source() == L"Sheet");
  }
  try {
    // The code for an MFC exception is the general E_FAIL, so the file name and cause survive in
    // the description alone.
    _com_dispatch_method(sheet, kThrow, true);
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_TRUE(e.Description() == L"book.xlsx was not found.");
  }
  // A failed put leaves the value as it was.
  EXPECT_EQ(static_cast<double>(_com_dispatch_propget(sheet, kValue)), 7.25);
}

TEST_F(Dispatch, InvokeChecksTheNamedValueOfAPut) {
  IDispatchPtr sheet(new Sheet(), false);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R8;
  value.dblVal = 1;
  // By the rules of IDispatch the new value of a property put is a named argument with this id.
  // The helpers do this for their callers; here the parameters are built by hand to leave it out
  // or misplace it.
  DISPID named = DISPID_PROPERTYPUT;
  // One argument and no named ones: the put has a value but does not mark it as such, and is
  // refused.
  DISPPARAMS unnamed = {&value, nullptr, 1, 0};
  EXPECT_EQ(sheet->Invoke(kValue, IID_NULL, 0, DISPATCH_PROPERTYPUT, &unnamed, nullptr, nullptr, nullptr),
            DISP_E_PARAMNOTFOUND);
  DISPPARAMS namedMethod = {&value, &named, 1, 1};
  EXPECT_EQ(sheet->Invoke(kEcho, IID_NULL, 0, DISPATCH_METHOD, &namedMethod, nullptr, nullptr, nullptr),
            DISP_E_NONAMEDARGS);
  DISPPARAMS put = {&value, &named, 1, 1};
  EXPECT_EQ(sheet->Invoke(kValue, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr), S_OK);
  // 99 is a marker that no single-argument call could report, so 0 proves that the index of the
  // bad argument was written.
  UINT argError = 99;
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // The string belongs to this test, not to the call, and is freed by VariantClear below.
  text.bstrVal = SysAllocString(L"x");
  DISPPARAMS badPut = {&text, &named, 1, 1};
  EXPECT_EQ(sheet->Invoke(kValue, IID_NULL, 0, DISPATCH_PROPERTYPUT, &badPut, nullptr, nullptr, &argError),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argError, 0u);
  VariantClear(&text);

  // The table has the name as "Value", so finding it by "VALUE" shows that the lookup ignores
  // case.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"VALUE")};
  DISPID id = 0;
  EXPECT_EQ(sheet->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, kValue);
  names[0] = const_cast<LPOLESTR>(L"Nothing");
  EXPECT_EQ(sheet->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  // id still held kValue from the call before, so this also checks that a failed lookup overwrites
  // it.
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(Dispatch, JournalRecordsExactArgumentTypes) {
  _com_ptr_t<ISheet> sheet = IDispatchPtr(new Sheet(), false);
  zeqx::DispatchJournal& journal = zeqx::DispatchJournal::Instance();
  journal.Start();
  _variant_t byRef(static_cast<short>(1));
  _com_dispatch_method(sheet, kEcho, static_cast<short>(2), 3, 4L, 5.5, true, L"six", vtMissing, &byRef,
                       static_cast<IDispatch*>(sheet));
  _com_dispatch_propput(sheet, kValue, 2.0f);
  // A failed call is recorded too and makes the third entry, so it has to come before Stop.
  EXPECT_THROW(_com_dispatch_method(sheet, 0x999, 1L), _com_error);
  journal.Stop();
  _com_dispatch_propget(sheet, kValue);  // not recorded
  const std::vector<zeqx::DispatchJournalEntry> entries = journal.Entries();

  // The put is the second entry. The get after Stop would have been a fourth.
  ASSERT_EQ(entries.size(), 3u);
  const zeqx::DispatchJournalEntry& echo = entries[0];
  EXPECT_EQ(echo.object, L"Sheet");
  EXPECT_EQ(echo.member, L"Echo");
  EXPECT_EQ(echo.kind, DISPATCH_METHOD);
  EXPECT_EQ(echo.id, kEcho);
  EXPECT_EQ(echo.result, S_OK);
  // passed is the type the caller sent and type the one found after following a reference. They
  // differ in the one row by reference, where the variant pointed to holds a short. True shows as
  // -1, the value of VARIANT_TRUE, and the missing argument as its error code.
  const struct {
    VARTYPE passed;
    VARTYPE type;
    const wchar_t* value;
  } expected[] = {
      {VT_I2, VT_I2, L"2"},
      {VT_INT, VT_INT, L"3"},
      {VT_I4, VT_I4, L"4"},
      {VT_R8, VT_R8, L"5.5"},
      {VT_BOOL, VT_BOOL, L"-1"},
      {VT_BSTR, VT_BSTR, L"six"},
      {VT_ERROR, VT_ERROR, L"0x80020004"},
      {VT_BYREF | VT_VARIANT, VT_I2, L"1"},
      {VT_DISPATCH, VT_DISPATCH, L"(object)"},
  };
  ASSERT_EQ(echo.args.size(), std::size(expected));
  for (size_t k = 0; k < echo.args.size(); ++k) {
    SCOPED_TRACE(k);
    // The type names are compared, not the numbers, so a failure prints something readable.
    EXPECT_EQ(zeqx::VarTypeName(echo.args[k].passed), zeqx::VarTypeName(expected[k].passed));
    EXPECT_EQ(echo.args[k].type, expected[k].type);
    EXPECT_EQ(echo.args[k].value, expected[k].value);
  }
  EXPECT_EQ(entries[1].member, L"Value");
  EXPECT_EQ(entries[1].kind, DISPATCH_PROPERTYPUT);
  ASSERT_EQ(entries[1].args.size(), 1u);
  // The journal keeps the float as it was passed, although the object stores the value as a
  // double.
  EXPECT_EQ(entries[1].args[0].type, VT_R4);
  // No table entry matches the id, so there is no member name to record, but the result is still
  // kept.
  EXPECT_EQ(entries[2].member, L"");
  EXPECT_EQ(entries[2].result, DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(zeqx::VarTypeName(VT_BYREF | VT_VARIANT), L"VT_BYREF|VT_VARIANT");
}

}  // namespace

// Members are found by id and kind whether the table's ids lie close
// together (found by index) or far apart (found by a search), at the ends,
// between ids, and outside the table's span in either direction.
TEST(DispatchTable, FindsMembersByIdAndKindOverAnySpan) {
  // Find looks members up without calling them, so an empty handler is enough.
  const zeqx::DispatchHandler none = nullptr;
  // The first span covers 570 ids, the second more than 1.6 billion. In the third, high minus low
  // is 4294967293, which does not fit an int, so a lookup that subtracts ids must use a wider or
  // unsigned type. The ends stop one short of the int limits so that low - 1 and high + 1 below do
  // not overflow.
  const std::vector<std::pair<DISPID, DISPID>> spans = {{-4, 0x235}, {-4, 0x60020000}, {INT_MIN + 1, INT_MAX - 1}};
  for (const auto& [low, high] : spans) {
    // The entries are neither sorted by id nor grouped: 0x92 stands twice, with the put before the
    // get and another id between them. The table has to bring them into order itself.
    const zeqx::DispatchTable table(L"T", {{high, DISPATCH_METHOD, L"High", 0, 0, none},
                                           {0x92, DISPATCH_PROPERTYPUT, L"Put", 1, 1, none},
                                           {low, DISPATCH_PROPERTYGET, L"Low", 0, 0, none},
                                           {0x92, DISPATCH_PROPERTYGET, L"Get", 0, 0, none}});
    SCOPED_TRACE(std::to_string(low) + ".." + std::to_string(high));
    const struct {
      DISPID id;
      WORD kind;
      const wchar_t* found;  // NULL: no member
    } cases[] = {
        {low, DISPATCH_PROPERTYGET, L"Low"},    {low, DISPATCH_METHOD, nullptr},
        {high, DISPATCH_METHOD, L"High"},       {0x92, DISPATCH_PROPERTYGET, L"Get"},
        {0x92, DISPATCH_PROPERTYPUT, L"Put"},   {0x92, DISPATCH_METHOD, nullptr},
        {0x91, DISPATCH_PROPERTYGET, nullptr},  {0x93, DISPATCH_PROPERTYGET, nullptr},
        {low - 1, DISPATCH_PROPERTYGET, nullptr}, {high + 1, DISPATCH_METHOD, nullptr},
        {INT_MIN, DISPATCH_PROPERTYGET, nullptr}, {INT_MAX, DISPATCH_METHOD, nullptr},
    };
    for (const auto& c : cases) {
      const zeqx::DispatchMember* member = table.Find(c.id, c.kind);
      // A missing member is turned into the text "(none)", so that both outcomes go through one
      // comparison and no null pointer reaches std::wstring.
      EXPECT_EQ(member != nullptr ? std::wstring(member->name) : L"(none)", c.found ? c.found : L"(none)")
          << "id " << c.id << ", kind " << c.kind;
    }
  }
}
