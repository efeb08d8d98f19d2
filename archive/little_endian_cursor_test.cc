#include "archive/little_endian_cursor.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// Fields come out little-endian and in order, each width taking its bytes.
TEST(LittleEndianCursor, ReadsFieldsInOrder) {
  const unsigned char bytes[] = {0x50, 0x4b, 0x01, 0x02, 0x34, 0x12, 0xff, 0xee, 0xdd,
                                 0xcc, 0xbb, 0xaa, 0x99, 0x88, 'n',  'a',  'm',  'e'};
  LittleEndianCursor c(bytes, sizeof bytes);
  EXPECT_EQ(c.U32(), 0x02014b50u);
  EXPECT_EQ(c.U16(), 0x1234u);
  EXPECT_EQ(c.U64(), 0x8899aabbccddeeffu);
  EXPECT_EQ(c.remaining(), 4u);
  EXPECT_EQ(c.Bytes(4), "name");
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.remaining(), 0u);
}

// A damaged length must never read past the buffer: the read fails, yields
// nothing, and so does every read after it, even one that would fit.
TEST(LittleEndianCursor, ReadPastTheEndFailsForGood) {
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6};
  struct Case {
    const char* what;
    void (*read)(LittleEndianCursor*);
  };
  const Case cases[] = {
      {"u64 from 6 bytes", [](LittleEndianCursor* c) { EXPECT_EQ(c->U64(), 0u); }},
      {"u32 after 4 bytes",
       [](LittleEndianCursor* c) {
         c->Skip(4);
         EXPECT_EQ(c->U32(), 0u);
       }},
      {"bytes past the end", [](LittleEndianCursor* c) { EXPECT_EQ(c->Bytes(7), ""); }},
      {"skip past the end", [](LittleEndianCursor* c) { c->Skip(7); }},
      {"sub-cursor past the end", [](LittleEndianCursor* c) { EXPECT_FALSE(c->Sub(7).ok()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    LittleEndianCursor c(bytes, sizeof bytes);
    k.read(&c);
    EXPECT_FALSE(c.ok());
    EXPECT_EQ(c.remaining(), 0u);
    EXPECT_EQ(c.U16(), 0u);
    EXPECT_FALSE(c.ok());
  }
}

// A sub-cursor bounds its reads to its own bytes and moves the parent past them.
TEST(LittleEndianCursor, SubCursorIsBoundedByItsLength) {
  const unsigned char bytes[] = {0x01, 0x00, 0x02, 0x34, 0x12};
  LittleEndianCursor c(bytes, sizeof bytes);
  LittleEndianCursor sub = c.Sub(3);
  EXPECT_EQ(c.U16(), 0x1234u);  // the parent goes on after the three bytes
  EXPECT_EQ(sub.U16(), 0x0001u);
  EXPECT_EQ(sub.U16(), 0u);  // one byte left: no u16 from it
  EXPECT_FALSE(sub.ok());
  EXPECT_TRUE(c.ok());
}

}  // namespace
}  // namespace tarvenix
