/*
 * Checks runtime class information on a small chain, CCircle from CShape from CObject: kind tests,
 * checked downcasts and creation by name. The same lookup is then made for a class that lives in
 * the test module, reached through TestDllClass. Objects made by name come from the heap and are
 * deleted by the test.
 */
#include <afx.h>
#include <gtest/gtest.h>

#include "testdll.h"

namespace {

class CShape : public CObject {
  DECLARE_DYNAMIC(CShape)
};
IMPLEMENT_DYNAMIC(CShape, CObject)

class CCircle : public CShape {
  DECLARE_DYNCREATE(CCircle)
};
IMPLEMENT_DYNCREATE(CCircle, CShape)

TEST(RuntimeClassTest, KindAndBaseChain) {
  CCircle c;
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CCircle)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CShape)));
  EXPECT_TRUE(c.IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(c.IsKindOf(RUNTIME_CLASS(CFile)));
  EXPECT_STREQ(c.GetRuntimeClass()->m_lpszClassName, "CCircle");
  EXPECT_EQ(RUNTIME_CLASS(CCircle)->GetBaseClass(), RUNTIME_CLASS(CShape));
  // DECLARE_DYNCREATE gives creation without a schema, so the class can be made by name but not
  // serialized.
  EXPECT_FALSE(c.IsSerializable());
  // A downcast to an unrelated class yields null instead of throwing.
  EXPECT_EQ(DYNAMIC_DOWNCAST(CFile, &c), nullptr);
  EXPECT_EQ(DYNAMIC_DOWNCAST(CShape, &c), &c);
}

TEST(RuntimeClassTest, CreationByClassName) {
  CObject* p = CRuntimeClass::CreateObject("CCircle");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CCircle)));
  delete p;
  EXPECT_EQ(CRuntimeClass::FromName("CNoSuchClass"), nullptr);
  EXPECT_EQ(CRuntimeClass::CreateObject("CShape"), nullptr);  // not creatable: not registered
  // A class of another module is found by name while that module is loaded.
  CRuntimeClass* pDllClass = TestDllClass();
  EXPECT_EQ(CRuntimeClass::FromName("CTestDllObject"), pDllClass);
  CObject* q = pDllClass->CreateObject();
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->IsSerializable());
  delete q;
}

}  // namespace
