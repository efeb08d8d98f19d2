#ifndef ARCHIVE_OBJECT_STREAM_FORMAT_H_
#define ARCHIVE_OBJECT_STREAM_FORMAT_H_

// The Java object serialization stream, version 5, in the subset that the
// installer's descriptor records use. All numbers are big-endian.
//
//   stream      := 0xACED 0x0005 content*
//   content     := null | reference | string | object | enum
//   null        := 0x70
//   reference   := 0x71 u32 handle                (handles count from 0x7E0000)
//   string      := 0x74 u16 length, modified UTF-8 bytes
//   classdesc   := 0x72 u16 name-length name u64 serial-version u8 flags
//                  u16 field-count field*  0x78 (empty class annotation)
//                  super-classdesc
//                | reference | null              (null only as a superclass)
//   field       := u8 type-code u16 name-length name [type-name]
//                  type codes Z B C S I J F D carry no type name; L and [
//                  carry the JVM signature as a string or a reference
//   object      := 0x73 classdesc class-data*     one class-data per class,
//                                                 topmost superclass first
//   class-data  := field values in descriptor order (primitives raw, objects as
//                  content); for a class with flag 0x01 the data of its own
//                  write method follows: (block | content)* 0x78
//   block       := 0x77 u8 length, bytes
//   enum        := 0x7E classdesc string          (the constant's name)
//
// A handle is given, in stream order, to every class descriptor (once its name
// and serial version are read, before its fields' type names), every object
// (before its field values), every string, and every enum constant (before its
// name). Within a descriptor the primitive fields come before the object
// fields. Long strings, long blocks, arrays, class objects, proxies, resets and
// exceptions are outside the subset.
//
// These numbers are frozen by the protocol.

#include <cstdint>

namespace tarvenix {

inline constexpr uint16_t kObjectStreamMagic = 0xACED;
inline constexpr uint16_t kObjectStreamVersion = 5;
inline constexpr uint32_t kObjectStreamBaseHandle = 0x7E0000;

inline constexpr uint8_t kTcNull = 0x70;
inline constexpr uint8_t kTcReference = 0x71;
inline constexpr uint8_t kTcClassDesc = 0x72;
inline constexpr uint8_t kTcObject = 0x73;
inline constexpr uint8_t kTcString = 0x74;
inline constexpr uint8_t kTcArray = 0x75;
inline constexpr uint8_t kTcClass = 0x76;
inline constexpr uint8_t kTcBlockData = 0x77;
inline constexpr uint8_t kTcEndBlockData = 0x78;
inline constexpr uint8_t kTcReset = 0x79;
inline constexpr uint8_t kTcBlockDataLong = 0x7A;
inline constexpr uint8_t kTcException = 0x7B;
inline constexpr uint8_t kTcLongString = 0x7C;
inline constexpr uint8_t kTcProxyClassDesc = 0x7D;
inline constexpr uint8_t kTcEnum = 0x7E;

// Class descriptor flags.
inline constexpr uint8_t kScWriteMethod = 0x01;
inline constexpr uint8_t kScSerializable = 0x02;
inline constexpr uint8_t kScExternalizable = 0x04;
inline constexpr uint8_t kScBlockData = 0x08;
inline constexpr uint8_t kScEnum = 0x10;

// Nesting of contents (an object inside a field of an object, a superclass
// descriptor inside a descriptor, ...) and the length of a class hierarchy are
// limited so that neither reading nor writing recurses without bound. Real
// records nest fewer than ten levels.
inline constexpr int kObjectStreamMaxDepth = 64;

// Longest string and block that the subset can carry.
inline constexpr size_t kObjectStreamMaxUtfLength = 0xFFFF;
inline constexpr size_t kObjectStreamMaxBlockLength = 0xFF;

}  // namespace tarvenix

#endif  // ARCHIVE_OBJECT_STREAM_FORMAT_H_
