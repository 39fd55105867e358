// The contract between Excel's automation clients and the "Excel.Application"
// server: each object's interface (late-bound: IDispatch with Excel's IID),
// the name that names it in a dispatch journal, the DISPIDs of the members
// that clients call, and the Excel enumerations and constants they pass.
//
// Clients hold the objects in _com_ptr_t<Excel::Range> and the like and call
// members by DISPID with the _com_dispatch_* helpers:
//
//   _com_dispatch_propput(range, Excel::Members::Range::Value, L"text");
//
// The DISPIDs are Excel's own, so a client written against this header
// speaks to a real Excel as well.
#pragma once

#include "platform/com/ComSupport.h"

namespace Excel {

// The objects. No member is called through a vtable: every call goes by
// DISPID through IDispatch::Invoke.
struct _Application : IDispatch {
 protected:
  ~_Application() = default;
};
struct Workbooks : IDispatch {
 protected:
  ~Workbooks() = default;
};
struct _Workbook : IDispatch {
 protected:
  ~_Workbook() = default;
};
struct Sheets : IDispatch {
 protected:
  ~Sheets() = default;
};
struct _Worksheet : IDispatch {
 protected:
  ~_Worksheet() = default;
};
struct Range : IDispatch {
 protected:
  ~Range() = default;
};
struct PageSetup : IDispatch {
 protected:
  ~PageSetup() = default;
};
struct Font : IDispatch {
 protected:
  ~Font() = default;
};
struct Borders : IDispatch {
 protected:
  ~Borders() = default;
};
struct Border : IDispatch {
 protected:
  ~Border() = default;
};
struct Interior : IDispatch {
 protected:
  ~Interior() = default;
};
struct PublishObjects : IDispatch {
 protected:
  ~PublishObjects() = default;
};
struct PublishObject : IDispatch {
 protected:
  ~PublishObject() = default;
};

// The class that the ProgID "Excel.Application" names:
// {00024500-0000-0000-C000-000000000046}.
inline constexpr CLSID CLSID_Application = {0x00024500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr const wchar_t* kProgId = L"Excel.Application";

// The error Excel reports (as the scode of DISP_E_EXCEPTION) for a value it
// refuses: a bad sheet name, a cell outside the sheet, a file it cannot open.
inline constexpr HRESULT kRefused = static_cast<HRESULT>(0x800A03EC);

// Each object's name (kInterface, as a dispatch journal labels the object)
// and the DISPIDs of its members. A member that is both read and written
// has one DISPID for both.
namespace Members {
namespace _Application {
inline constexpr const wchar_t* kInterface = L"_Application";
inline constexpr DISPID DisplayAlerts = 0x157;
inline constexpr DISPID Quit = 0x12e;
inline constexpr DISPID ActiveCell = 0x131;
inline constexpr DISPID ActivePrinter = 0x132;
inline constexpr DISPID Visible = 0x22e;
inline constexpr DISPID Workbooks = 0x23c;
inline constexpr DISPID SheetsInNewWorkbook = 0x3e1;
}  // namespace _Application
namespace Workbooks {
inline constexpr const wchar_t* kInterface = L"Workbooks";
inline constexpr DISPID Add = 0xb5;  // Template
inline constexpr DISPID Open = 0x2aa;  // Filename and 12 optional arguments
}  // namespace Workbooks
namespace _Workbook {
inline constexpr const wchar_t* kInterface = L"_Workbook";
inline constexpr DISPID Close = 0x115;  // SaveChanges, Filename, RouteWorkbook
inline constexpr DISPID Save = 0x11b;
inline constexpr DISPID SaveAs = 0x11c;  // 11 arguments, Filename first
inline constexpr DISPID Worksheets = 0x1ee;
inline constexpr DISPID PublishObjects = 0x71b;
}  // namespace _Workbook
namespace Sheets {
inline constexpr const wchar_t* kInterface = L"Sheets";
inline constexpr DISPID Count = 0x76;
inline constexpr DISPID Item = 0xaa;  // Index, from 1
}  // namespace Sheets
namespace _Worksheet {
inline constexpr const wchar_t* kInterface = L"_Worksheet";
inline constexpr DISPID Name = 0x6e;
inline constexpr DISPID Range = 0xc5;  // Cell1, Cell2
inline constexpr DISPID Cells = 0xee;
inline constexpr DISPID Activate = 0x130;
inline constexpr DISPID UsedRange = 0x19c;
inline constexpr DISPID PageSetup = 0x3e6;
}  // namespace _Worksheet
namespace Range {
inline constexpr const wchar_t* kInterface = L"Range";
inline constexpr DISPID Value = 0x6;
inline constexpr DISPID Count = 0x76;
inline constexpr DISPID Interior = 0x81;
inline constexpr DISPID Orientation = 0x86;
inline constexpr DISPID HorizontalAlignment = 0x88;
inline constexpr DISPID VerticalAlignment = 0x89;
inline constexpr DISPID Text = 0x8a;
inline constexpr DISPID Font = 0x92;
inline constexpr DISPID Item = 0xaa;  // RowIndex, ColumnIndex
inline constexpr DISPID NumberFormat = 0xc1;
inline constexpr DISPID Select = 0xeb;
inline constexpr DISPID Column = 0xf0;  // the first column's number
inline constexpr DISPID Columns = 0xf1;
inline constexpr DISPID ColumnWidth = 0xf2;
inline constexpr DISPID Row = 0x101;  // the first row's number
inline constexpr DISPID Rows = 0x102;
inline constexpr DISPID RowHeight = 0x110;
inline constexpr DISPID WrapText = 0x114;
inline constexpr DISPID Borders = 0x1b3;
inline constexpr DISPID Copy = 0x227;  // Destination
inline constexpr DISPID Merge = 0x234;  // Across
inline constexpr DISPID UnMerge = 0x568;
inline constexpr DISPID Value2 = 0x56c;
}  // namespace Range
namespace PageSetup {
inline constexpr const wchar_t* kInterface = L"PageSetup";
inline constexpr DISPID Orientation = 0x86;
inline constexpr DISPID Zoom = 0x297;
inline constexpr DISPID CenterHorizontally = 0x3ed;
inline constexpr DISPID CenterVertically = 0x3ee;
inline constexpr DISPID PaperSize = 0x3ef;
}  // namespace PageSetup
namespace Font {
inline constexpr const wchar_t* kInterface = L"Font";
inline constexpr DISPID Bold = 0x60;
inline constexpr DISPID Color = 0x63;
inline constexpr DISPID Size = 0x68;
inline constexpr DISPID Name = 0x6e;
}  // namespace Font
namespace Borders {
inline constexpr const wchar_t* kInterface = L"Borders";
inline constexpr DISPID Item = 0xaa;  // an XlBordersIndex
}  // namespace Borders
namespace Border {
inline constexpr const wchar_t* kInterface = L"Border";
inline constexpr DISPID Color = 0x63;
inline constexpr DISPID LineStyle = 0x77;
}  // namespace Border
namespace Interior {
inline constexpr const wchar_t* kInterface = L"Interior";
inline constexpr DISPID Pattern = 0x5f;
inline constexpr DISPID Color = 0x63;
inline constexpr DISPID PatternColor = 0x64;
}  // namespace Interior
namespace PublishObjects {
inline constexpr const wchar_t* kInterface = L"PublishObjects";
// SourceType, Filename, Sheet, Source, HtmlType, DivID, Title
inline constexpr DISPID Add = 0xb5;
}  // namespace PublishObjects
namespace PublishObject {
inline constexpr const wchar_t* kInterface = L"PublishObject";
inline constexpr DISPID Publish = 0x767;  // Create
}  // namespace PublishObject
}  // namespace Members

// Excel's enumerations, with Excel's values. Colours are Excel's
// 0x00BBGGRR values and pass as VT_I4.
enum XlHAlign {
  xlHAlignCenter = -4108,
  xlHAlignCenterAcrossSelection = 7,
  xlHAlignDistributed = -4117,
  xlHAlignFill = 5,
  xlHAlignGeneral = 1,
  xlHAlignJustify = -4130,
  xlHAlignLeft = -4131,
  xlHAlignRight = -4152,
};

enum XlVAlign {
  xlVAlignBottom = -4107,
  xlVAlignCenter = -4108,
  xlVAlignDistributed = -4117,
  xlVAlignJustify = -4130,
  xlVAlignTop = -4160,
};

enum XlLineStyle {
  xlContinuous = 1,
  xlDash = -4115,
  xlDashDot = 4,
  xlDashDotDot = 5,
  xlDot = -4118,
  xlDouble = -4119,
  xlSlantDashDot = 13,
  xlLineStyleNone = -4142,
};

enum XlBordersIndex {
  xlEdgeLeft = 7,
  xlEdgeTop = 8,
  xlEdgeBottom = 9,
  xlEdgeRight = 10,
  xlInsideVertical = 11,
  xlInsideHorizontal = 12,
};

// The general constants, among them the interior patterns and the vertical
// text orientation.
enum Constants {
  xlAutomatic = -4105,
  xlBottom = -4107,
  xlCenter = -4108,
  xlLeft = -4131,
  xlNone = -4142,
  xlRight = -4152,
  xlTop = -4160,
  xlHorizontal = -4128,
  xlVertical = -4166,
  xlDown = -4121,
  xlUp = -4162,
  xlSolid = 1,
  xlChecker = 9,
  xlSemiGray75 = 10,
  xlLightHorizontal = 11,
  xlLightVertical = 12,
  xlLightDown = 13,
  xlLightUp = 14,
  xlGrid = 15,
  xlCrissCross = 16,
  xlGray16 = 17,
  xlGray8 = 18,
  xlGray25 = -4124,
  xlGray50 = -4125,
  xlGray75 = -4126,
};

enum XlPaperSize {
  xlPaperLetter = 1,
  xlPaperLetterSmall = 2,
  xlPaperTabloid = 3,
  xlPaperLedger = 4,
  xlPaperLegal = 5,
  xlPaperStatement = 6,
  xlPaperExecutive = 7,
  xlPaperA3 = 8,
  xlPaperA4 = 9,
  xlPaperA4Small = 10,
  xlPaperA5 = 11,
  xlPaperB4 = 12,
  xlPaperB5 = 13,
  xlPaperUser = 256,
};

enum XlPageOrientation {
  xlPortrait = 1,
  xlLandscape = 2,
};

enum XlFileFormat {
  xlCurrentPlatformText = -4158,
  xlWorkbookNormal = -4143,
  xlHtml = 44,
  xlOpenXMLWorkbook = 51,
};

enum XlSaveAsAccessMode {
  xlNoChange = 1,
  xlShared = 2,
  xlExclusive = 3,
};

enum XlSourceType {
  xlSourceWorkbook = 0,
  xlSourceSheet = 1,
  xlSourcePrintArea = 2,
  xlSourceAutoFilter = 3,
  xlSourceRange = 4,
  xlSourceChart = 5,
};

enum XlHtmlType {
  xlHtmlStatic = 0,
  xlHtmlCalc = 1,
  xlHtmlList = 2,
  xlHtmlChart = 3,
};

}  // namespace Excel

// Excel's published IIDs.
DECLARE_INTERFACE_ID(Excel::_Application, 0x000208D5, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Workbooks, 0x000208DB, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::_Workbook, 0x000208DA, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Sheets, 0x000208D7, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::_Worksheet, 0x000208D8, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Range, 0x00020846, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::PageSetup, 0x000208B4, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Font, 0x0002084D, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Borders, 0x00020855, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Border, 0x00020854, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::Interior, 0x00020870, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::PublishObjects, 0x00024443, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DECLARE_INTERFACE_ID(Excel::PublishObject, 0x00024444, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

namespace Excel {
// The holders that clients keep the objects in.
typedef _com_ptr_t<_Application> _ApplicationPtr;
typedef _com_ptr_t<Workbooks> WorkbooksPtr;
typedef _com_ptr_t<_Workbook> _WorkbookPtr;
typedef _com_ptr_t<Sheets> SheetsPtr;
typedef _com_ptr_t<_Worksheet> _WorksheetPtr;
typedef _com_ptr_t<Range> RangePtr;
typedef _com_ptr_t<PageSetup> PageSetupPtr;
typedef _com_ptr_t<Font> FontPtr;
typedef _com_ptr_t<Borders> BordersPtr;
typedef _com_ptr_t<Border> BorderPtr;
typedef _com_ptr_t<Interior> InteriorPtr;
typedef _com_ptr_t<PublishObjects> PublishObjectsPtr;
typedef _com_ptr_t<PublishObject> PublishObjectPtr;
}  // namespace Excel
