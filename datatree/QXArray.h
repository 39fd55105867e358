// CQXArray: the array in which the data tree collects a node's element
// children. An MFC CArray of T that adds nothing.
#pragma once

#include "platform/mfc/Collections.h"

template <class T>
class CQXArray : public CArray<T, const T&> {};
