#ifndef ARCHIVE_JAVA_DUMP_TEST_SUPPORT_H_
#define ARCHIVE_JAVA_DUMP_TEST_SUPPORT_H_

// A canonical text form of a value graph, for comparing what this codec and a
// JDK make of the same stream (the test harness prints the same form from
// the objects a JDK deserialized). One value per line, nested values indented
// by two spaces:
//
//   null | "text" (\" \\ and \uXXXX for UTF-16 units outside 0x20..0x7e)
//   enum <class> <NAME>
//   <class>#<n> [ elements ]                       java.util.ArrayList
//   <class>#<n> [ elements, sorted ]               java.util.HashSet
//   <class>#<n> { key => value }                   LinkedHashMap, TreeMap
//   <class>#<n> { key => value, sorted }           HashMap, Hashtable, Properties
//   <class>#<n> ("path")                           java.io.File
//   <class>#<n> { field = value }                  any other object; the fields
//                                                  of each class, topmost first
//   ref #<n>                                       an object met before
//
// Primitive fields print as true/false, decimal integers, 'char:XXXX',
// float:0xXXXXXXXX and double:0xXXXXXXXXXXXXXXXX (bit patterns). Objects are
// numbered in the order they are printed; inside a sorted collection the
// entries are printed without numbers, since their order is not the stream's.

#include <string>

#include "archive/java_object.h"

namespace tarvenix {

std::string DumpJavaValue(const JavaRef& value);

// The dump of every content of a whole object stream, one after another; a
// stream that cannot be read gives what was read and then the error line.
std::string DumpObjectStream(const std::string& bytes);

}  // namespace tarvenix

#endif  // ARCHIVE_JAVA_DUMP_TEST_SUPPORT_H_
