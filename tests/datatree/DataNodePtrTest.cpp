// CQXDataNodePtr's single-owner rule: every transfer leaves exactly one
// owner. A node deleted twice or never shows up in the sanitizer build.
#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

#include "datatree/QXDataNode.h"

namespace {

CQXDataNodePtr MakeNode() { return CQXDataNodePtr(new CQXDataNode()); }

TEST(DataNodePtr, EmptyAndOwning) {
  CQXDataNodePtr empty;
  EXPECT_EQ(empty.get(), nullptr);
  EXPECT_EQ(*empty, nullptr);
  EXPECT_EQ(empty.operator->(), nullptr);
  CQXDataNodePtr null(nullptr);
  EXPECT_EQ(null.get(), nullptr);

  CQXDataNode* node = new CQXDataNode();
  CQXDataNodePtr ptr(node);
  EXPECT_EQ(ptr.get(), node);
  EXPECT_EQ(*ptr, node);
  EXPECT_EQ(ptr.operator->(), node);
  EXPECT_EQ(&(&ptr), node);  // operator& gives the node as a reference
  EXPECT_EQ(ptr->GetNodeName(), L"Boot");
}

TEST(DataNodePtr, CopyAndAssignmentMoveTheNode) {
  CQXDataNodePtr source = MakeNode();
  CQXDataNode* node = source.get();
  CQXDataNodePtr copy(source);
  EXPECT_EQ(source.get(), nullptr);
  EXPECT_EQ(copy.get(), node);

  CQXDataNodePtr target = MakeNode();  // its node is deleted by the assignment
  target = copy;
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_EQ(target.get(), node);

  target = target;
  EXPECT_EQ(target.get(), node);
  EXPECT_EQ(target->GetNodeName(), L"Boot");
}

TEST(DataNodePtr, TemporariesMoveIn) {
  static_assert(std::is_nothrow_move_constructible_v<CQXDataNodePtr>);
  static_assert(std::is_nothrow_move_assignable_v<CQXDataNodePtr>);
  CQXDataNodePtr ptr;
  ptr = MakeNode();
  ASSERT_NE(ptr.get(), nullptr);
  CQXDataNode* node = ptr.get();
  CQXDataNodePtr moved(std::move(ptr));
  EXPECT_EQ(ptr.get(), nullptr);
  EXPECT_EQ(moved.get(), node);
  ptr = std::move(moved);
  EXPECT_EQ(ptr.get(), node);
  EXPECT_EQ(moved.get(), nullptr);
}

TEST(DataNodePtr, ResetAndRelease) {
  CQXDataNodePtr ptr = MakeNode();
  CQXDataNode* node = ptr.get();
  ptr.Reset(node);  // the same node: nothing is deleted
  EXPECT_EQ(ptr->GetNodeName(), L"Boot");

  CQXDataNode* other = new CQXDataNode();
  ptr.Reset(other);  // node is deleted
  EXPECT_EQ(ptr.get(), other);

  CQXDataNode* released = ptr.Release();
  EXPECT_EQ(released, other);
  EXPECT_EQ(ptr.get(), nullptr);
  ptr.Reset(nullptr);
  EXPECT_EQ(released->GetNodeName(), L"Boot");  // still alive: Release deleted nothing
  delete released;
}

}  // namespace
