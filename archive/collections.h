#ifndef ARCHIVE_COLLECTIONS_H_
#define ARCHIVE_COLLECTIONS_H_

// The general JDK classes that descriptor records contain, built and read in
// the layouts their own write methods produce. Serial version numbers are
// frozen: a JDK rejects a class whose number differs.
//
//   java.util.ArrayList   flags 0x03  I size
//       block: u32 capacity (= size); then size elements
//   java.util.HashSet     flags 0x03  no fields
//       block: u32 capacity, f32 load factor, u32 size; then the elements
//   java.util.HashMap     flags 0x03  F loadFactor, I threshold
//       block: u32 bucket count, u32 size; then key, value, key, value, ...
//   java.util.LinkedHashMap  flags 0x02  Z accessOrder; superclass HashMap,
//       whose data (with the pairs in insertion order) comes first
//   java.util.TreeMap     flags 0x03  L comparator (null)
//       block: u32 size; then the pairs in key order
//   java.util.Hashtable   flags 0x03  F loadFactor, I threshold
//       block: u32 bucket count, u32 entry count; then the pairs
//   java.util.Properties  flags 0x02  L defaults (null); superclass Hashtable
//   java.io.File          flags 0x03  L path
//       block: u16 path separator char
//
// Bucket counts and thresholds are the ones a JDK writes for a collection made
// with the default constructor and filled by insertion:
//   HashMap, LinkedHashMap, HashSet: the smallest power of two from 16 that
//     holds the size at load 0.75; the threshold is 3/4 of it, or 0 while the
//     map is empty (its table was never made).
//   Hashtable: 11 buckets, then 2n+1 whenever the entry count reaches the
//     threshold (int)(buckets * 0.75).
//   Properties: (int)(size / 0.75f) + size / 20 + 3 buckets, made odd by one
//     less when even and above the size; threshold (int)(buckets * 0.75f).
// Readers of these classes use the entry count, never the bucket count.
//
// Hash-ordered collections are written in the order given; a JDK reads them
// into its own tables and never depends on the stream order.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/java_object.h"

namespace tarvenix {

inline constexpr std::string_view kArrayListClassName = "java.util.ArrayList";
inline constexpr int64_t kArrayListSerialVersion = 8683452581122892189;
inline constexpr std::string_view kHashSetClassName = "java.util.HashSet";
inline constexpr int64_t kHashSetSerialVersion = -5024744406713321676;
inline constexpr std::string_view kHashMapClassName = "java.util.HashMap";
inline constexpr int64_t kHashMapSerialVersion = 362498820763181265;
inline constexpr std::string_view kLinkedHashMapClassName = "java.util.LinkedHashMap";
inline constexpr int64_t kLinkedHashMapSerialVersion = 3801124242820219131;
inline constexpr std::string_view kTreeMapClassName = "java.util.TreeMap";
inline constexpr int64_t kTreeMapSerialVersion = 919286545866124006;
inline constexpr std::string_view kHashtableClassName = "java.util.Hashtable";
inline constexpr int64_t kHashtableSerialVersion = 1421746759512286392;
inline constexpr std::string_view kPropertiesClassName = "java.util.Properties";
inline constexpr int64_t kPropertiesSerialVersion = 4112578634029874840;
inline constexpr std::string_view kFileClassName = "java.io.File";
inline constexpr int64_t kFileSerialVersion = 301077366599181567;

const JavaClassDescPtr& ArrayListClassDesc();
const JavaClassDescPtr& HashSetClassDesc();
const JavaClassDescPtr& HashMapClassDesc();
const JavaClassDescPtr& LinkedHashMapClassDesc();
const JavaClassDescPtr& TreeMapClassDesc();
const JavaClassDescPtr& HashtableClassDesc();
const JavaClassDescPtr& PropertiesClassDesc();
const JavaClassDescPtr& FileClassDesc();

using JavaEntries = std::vector<std::pair<JavaRef, JavaRef>>;

// Bucket counts and thresholds, as described above.
int32_t HashMapBucketCount(size_t size);
int32_t HashMapThreshold(size_t size);
int32_t HashtableBucketCount(size_t size);
int32_t PropertiesBucketCount(size_t size);

JavaRef MakeArrayList(std::vector<JavaRef> elements);
JavaRef MakeHashSet(std::vector<JavaRef> elements);
JavaRef MakeHashMap(JavaEntries entries);
JavaRef MakeLinkedHashMap(JavaEntries entries);
// REQUIRES: entries in key order (the order a JDK's TreeMap iterates).
JavaRef MakeTreeMap(JavaEntries entries);
JavaRef MakeHashtable(JavaEntries entries);
JavaRef MakeProperties(JavaEntries entries);
// Keys and values as new string nodes.
JavaRef MakeProperties(const std::vector<std::pair<std::string, std::string>>& entries);
JavaRef MakeFile(std::string path);

// The readers below accept exactly the named class (DecodeMap: any of the
// five map classes) and fail with a message on a null, another class, a
// negative count, an invalid load factor, or write-method data that ends
// before the count's elements. Elements after the counted ones are ignored,
// as a JDK does.
bool DecodeArrayList(const JavaRef& ref, std::vector<JavaRef>* elements, std::string* err);
bool DecodeHashSet(const JavaRef& ref, std::vector<JavaRef>* elements, std::string* err);
// HashMap, LinkedHashMap, TreeMap, Hashtable or Properties (whose defaults
// must be null), pairs in stream order.
bool DecodeMap(const JavaRef& ref, JavaEntries* entries, std::string* err);
// A map whose keys and values are all strings.
bool DecodeStringMap(const JavaRef& ref, std::vector<std::pair<std::string, std::string>>* entries,
                     std::string* err);
// The path of a java.io.File, with a foreign separator char turned into '/'.
bool DecodeFile(const JavaRef& ref, std::string* path, std::string* err);

// True when `ref` is an object of class `class_name` (not of a subclass).
bool IsJavaObjectOf(const JavaRef& ref, std::string_view class_name);

}  // namespace tarvenix

#endif  // ARCHIVE_COLLECTIONS_H_
