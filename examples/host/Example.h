// What the parts of the example host share: the folder its files go to and
// the report sections that live in files of their own.
#pragma once

#include <filesystem>

// The user's work folder of the project, or the temporary folder's
// "zeqx-example" when the product has no project root; created when missing.
std::filesystem::path ExampleFolder();

void ShowExcelReport();  // ExcelReport.cpp
void ShowWordReport();   // WordReport.cpp
