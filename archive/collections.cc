/*
 * Builds and reads the serialized form of several java.util collections and of java.io.File.
 * Building starts from a shared class descriptor and goes through JavaObjectBuilder: a block of
 * big-endian numbers is added, then the elements or pairs follow. Reading takes the same path
 * back: ObjectOf checks the class, FieldOf fetches a field, and an AnnotationCursor walks blocks
 * and elements in the order they were written. A change to a block's layout therefore has to be
 * made in its Make and Decode functions together. Decoders report failure by returning false with
 * a message in `err`.
 */
#include "archive/collections.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "archive/object_stream_format.h"

namespace tarvenix {
namespace {

// HashMapBucketCount and HashMapThreshold spell the same ratio as buckets / 4 * 3, so a change
// here must be made there too.
constexpr float kLoadFactor = 0.75f;

// Puts the most significant byte first, the order ReadInt expects: 300 is 0x0000012C and becomes
// 00 00 01 2C. A signed argument converts modulo 2^32, which keeps its bit pattern.
std::string BigEndian32(uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (24 - 8 * i));
  return out;
}

// Copies the bits instead of converting the value, so that BigEndian32 can write them: 0.75f gives
// 0x3F400000.
uint32_t FloatBits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

std::string Name(std::string_view name) { return std::string(name); }

// A field that a collection class declares, spelled once for the class's
// descriptor, its builder and its reader. Object fields carry their declared
// type's signature.
struct CollectionField {
  // 'L' marks an object field and makes Declare use the signature; any other code is passed on as
  // a primitive type.
  char type_code;
  std::string_view name;
  // Empty for primitives, where Declare does not look at it.
  std::string_view signature;
};

constexpr CollectionField kArrayListSizeField{'I', "size", ""};
// HashMap and Hashtable declare the same two.
constexpr CollectionField kLoadFactorField{'F', "loadFactor", ""};
// Written for the hashed maps but not read back: DecodeMap does not look at it.
constexpr CollectionField kThresholdField{'I', "threshold", ""};
// Needed for the descriptor alone; the builder below does not set it and DecodeMap does not read
// it.
constexpr CollectionField kAccessOrderField{'Z', "accessOrder", ""};
constexpr CollectionField kComparatorField{'L', "comparator", "Ljava/util/Comparator;"};
constexpr CollectionField kDefaultsField{'L', "defaults", "Ljava/util/Properties;"};
constexpr CollectionField kFilePathField{'L', "path", "Ljava/lang/String;"};

std::vector<JavaField> Declare(std::initializer_list<CollectionField> fields) {
  std::vector<JavaField> declarations;
  for (const CollectionField& field : fields) {
    declarations.push_back(field.type_code == 'L'
                               ? ObjectField(Name(field.name), Name(field.signature))
                               : PrimitiveField(field.type_code, Name(field.name)));
  }
  return declarations;
}

// Reads what a write method wrote: primitive data may run across consecutive
// blocks, and an object may only be read once the current block is used up,
// as a JDK's ObjectInputStream demands.
class AnnotationCursor {
 public:
  // Keeps a reference to `items`, so the object that owns them must outlive the cursor. `what` is
  // copied and opens the error messages.
  AnnotationCursor(const std::vector<JavaAnnotationItem>& items, std::string_view what)
      : items_(items), what_(what) {}

  // Gathers exactly n bytes from as many blocks as it takes. Meeting an object or the end of the
  // items first is an error, and `out` then holds the bytes gathered so far.
  bool ReadBytes(size_t n, std::string* out, std::string* err) {
    out->clear();
    while (out->size() < n) {
      const JavaBlockData* block =
          index_ < items_.size() ? std::get_if<JavaBlockData>(&items_[index_]) : nullptr;
      if (block == nullptr) {
        *err = what_ + ": write method data ends before its primitive data";
        return false;
      }
      // The smaller of what is still wanted and what the block has left. With 4 wanted and blocks
      // of 3 and 5 bytes, it takes 3, moves on, takes 1 and leaves offset_ at 1. An empty block
      // gives 0 and is stepped over below.
      size_t take = std::min(n - out->size(), block->bytes.size() - offset_);
      out->append(block->bytes, offset_, take);
      offset_ += take;
      // Stepping on as soon as a block is used up brings offset_ back to 0, which is how
      // ReadObject can tell that no primitive data is left over.
      if (offset_ == block->bytes.size()) {
        ++index_;
        offset_ = 0;
      }
    }
    return true;
  }

  bool ReadInt(int32_t* out, std::string* err) {
    std::string bytes;
    if (!ReadBytes(4, &bytes, err)) return false;
    uint32_t v = 0;
    // The cast to uint8_t stops a byte such as 0xFF from being sign-extended and overwriting the
    // bytes already shifted in. FF FF FF FE gives -2.
    for (char c : bytes) v = (v << 8) | static_cast<uint8_t>(c);
    *out = static_cast<int32_t>(v);
    return true;
  }

  bool ReadFloat(float* out, std::string* err) {
    int32_t bits;
    if (!ReadInt(&bits, err)) return false;
    // ReadInt has already put the bytes in order, so just the bit pattern is reinterpreted:
    // 0x3F800000 is 1.0f.
    std::memcpy(out, &bits, sizeof(*out));
    return true;
  }

  // Reads the high byte first, as a Java char is written: 00 3B is ';'.
  bool ReadChar(char16_t* out, std::string* err) {
    std::string bytes;
    if (!ReadBytes(2, &bytes, err)) return false;
    *out = static_cast<char16_t>((static_cast<uint8_t>(bytes[0]) << 8) |
                                 static_cast<uint8_t>(bytes[1]));
    return true;
  }

  // Gives the next element, which may be a null reference: null is a value among the items, not an
  // end marker. Fails inside a partly read block, since offset_ is then above 0 and the current
  // item is still that block.
  bool ReadObject(JavaRef* out, std::string* err) {
    // Empty blocks are legal and carry nothing.
    while (index_ < items_.size() && offset_ == 0) {
      const JavaBlockData* block = std::get_if<JavaBlockData>(&items_[index_]);
      if (block == nullptr || !block->bytes.empty()) break;
      ++index_;
    }
    if (index_ >= items_.size()) {
      *err = what_ + ": write method data ends before all elements";
      return false;
    }
    const JavaRef* ref = std::get_if<JavaRef>(&items_[index_]);
    if (ref == nullptr) {
      *err = what_ + ": primitive data where an element is expected";
      return false;
    }
    *out = *ref;
    ++index_;
    return true;
  }

 private:
  const std::vector<JavaAnnotationItem>& items_;
  std::string what_;
  // The item to read next; equal to items_.size() once all are used up.
  size_t index_ = 0;
  // Bytes already taken from the current block; 0 when the current item is an object or an
  // untouched block.
  size_t offset_ = 0;
};

// The object behind `ref` when it is of the class of `desc`.
const JavaObject* ObjectOf(const JavaRef& ref, const JavaClassDesc& desc, std::string* err) {
  const JavaObject* object = ref ? ref->AsObject() : nullptr;
  // The hierarchy is compared, not just the name, because the decoders go on to rely on the
  // declared fields and on where in class_data the annotation sits. The message tells a matching
  // name with another descriptor from a wrong class altogether.
  if (object == nullptr || !SameClassHierarchy(*object->desc, desc)) {
    *err = "expected a " + desc.name + ", found " +
           (object && object->desc->name == desc.name ? "a different version of it"
                                                      : JavaTypeName(ref));
    return nullptr;
  }
  return object;
}

// On success `*out` points into `object` and is valid as long as that lives. The type is checked
// here because callers go straight to std::get, which throws on a mismatch.
bool FieldOf(const JavaObject& object, const CollectionField& field, const JavaValue** out,
             std::string* err) {
  const JavaValue* value = object.FindField(field.name);
  if (value == nullptr || !ValueMatchesType(*value, field.type_code)) {
    *err = object.desc->name + ": field " + Name(field.name) + " is missing or of another type";
    return false;
  }
  *out = value;
  return true;
}

bool CheckLoadFactor(float load_factor, const std::string& what, std::string* err) {
  // Written as a negation because comparisons with NaN are false, so `load_factor <= 0` would let
  // NaN through. Infinity is accepted.
  if (!(load_factor > 0)) {  // also NaN
    *err = what + ": illegal load factor " + std::to_string(load_factor);
    return false;
  }
  return true;
}

// Zero is a valid count. A negative one would end the read loops at once and pass for an empty
// collection.
bool CheckCount(int32_t count, const std::string& what, std::string* err) {
  if (count < 0) {
    *err = what + ": negative element count " + std::to_string(count);
    return false;
  }
  return true;
}

// The vector grows as elements are found and is not sized from `count`, which comes from the
// stream: a count of 0x7fffffff with one element behind it fails on the second read without a huge
// allocation. After a failure `elements` holds those read so far.
bool ReadElements(AnnotationCursor* cursor, int32_t count, std::vector<JavaRef>* elements,
                  std::string* err) {
  elements->clear();
  for (int32_t i = 0; i < count; ++i) {
    JavaRef element;
    if (!cursor->ReadObject(&element, err)) return false;
    elements->push_back(std::move(element));
  }
  return true;
}

bool ReadPairs(AnnotationCursor* cursor, int32_t count, JavaEntries* entries, std::string* err) {
  entries->clear();
  for (int32_t i = 0; i < count; ++i) {
    JavaRef key, value;
    // Keys and values alternate in the stream, and || evaluates left to right, so the key is read
    // first. A pair is added once both halves are there.
    if (!cursor->ReadObject(&key, err) || !cursor->ReadObject(&value, err)) return false;
    entries->emplace_back(std::move(key), std::move(value));
  }
  return true;
}

// `class_name` is the class whose write method data receives the pairs. For a subclass such as
// LinkedHashMap that is the superclass, not the class being built.
void AddPairs(JavaObjectBuilder* builder, std::string_view class_name, JavaEntries entries) {
  for (auto& [key, value] : entries) {
    builder->AddContent(class_name, std::move(key));
    builder->AddContent(class_name, std::move(value));
  }
}

// Serves HashMap and LinkedHashMap. The block and the pairs are filed under HashMap in both cases,
// since LinkedHashMap has no write method of its own.
JavaRef BuildHashMapLike(const JavaClassDescPtr& desc, JavaEntries entries) {
  JavaObjectBuilder builder(desc);
  // The sizes are taken here, before AddPairs receives the moved entries. 100 pairs give a
  // threshold of 192 and a block with 256 and 100.
  builder.SetFloat(kLoadFactorField.name, kLoadFactor)
      .SetInt(kThresholdField.name, HashMapThreshold(entries.size()))
      .AddBlock(kHashMapClassName, BigEndian32(HashMapBucketCount(entries.size())) +
                                       BigEndian32(static_cast<uint32_t>(entries.size())));
  AddPairs(&builder, kHashMapClassName, std::move(entries));
  return builder.Build();
}

// `buckets` comes from the caller because Hashtable and Properties size their tables by different
// rules. The threshold follows from it: 47 buckets give 35.25, cut to 35.
JavaRef BuildHashtableLike(const JavaClassDescPtr& desc, int32_t buckets, JavaEntries entries) {
  JavaObjectBuilder builder(desc);
  // A JDK computes the threshold in float arithmetic.
  builder.SetFloat(kLoadFactorField.name, kLoadFactor)
      .SetInt(kThresholdField.name, static_cast<int32_t>(static_cast<float>(buckets) * kLoadFactor))
      .AddBlock(kHashtableClassName,
                BigEndian32(buckets) + BigEndian32(static_cast<uint32_t>(entries.size())));
  AddPairs(&builder, kHashtableClassName, std::move(entries));
  return builder.Build();
}

}  // namespace

// Built on first use and shared by later calls, like the other descriptors here. C++ makes the
// initialization of a local static thread-safe.
const JavaClassDescPtr& ArrayListClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kArrayListClassName), kArrayListSerialVersion,
                    kScSerializable | kScWriteMethod, Declare({kArrayListSizeField}));
  return desc;
}

// Declares no fields: capacity, load factor and size all travel in the block.
const JavaClassDescPtr& HashSetClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(Name(kHashSetClassName), kHashSetSerialVersion,
                                                     kScSerializable | kScWriteMethod, {});
  return desc;
}

const JavaClassDescPtr& HashMapClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kHashMapClassName), kHashMapSerialVersion,
                    kScSerializable | kScWriteMethod, Declare({kLoadFactorField, kThresholdField}));
  return desc;
}

// Without kScWriteMethod the class has no block of its own, so the pairs belong to the HashMap
// part. Calling HashMapClassDesc() here ensures that the superclass descriptor exists first and is
// the one plain maps use.
const JavaClassDescPtr& LinkedHashMapClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kLinkedHashMapClassName), kLinkedHashMapSerialVersion, kScSerializable,
                    Declare({kAccessOrderField}), HashMapClassDesc());
  return desc;
}

const JavaClassDescPtr& TreeMapClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kTreeMapClassName), kTreeMapSerialVersion,
                    kScSerializable | kScWriteMethod, Declare({kComparatorField}));
  return desc;
}

const JavaClassDescPtr& HashtableClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kHashtableClassName), kHashtableSerialVersion,
                    kScSerializable | kScWriteMethod, Declare({kLoadFactorField, kThresholdField}));
  return desc;
}

// The pairs and table figures sit in the Hashtable part; this class adds just `defaults`.
const JavaClassDescPtr& PropertiesClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kPropertiesClassName), kPropertiesSerialVersion, kScSerializable,
                    Declare({kDefaultsField}), HashtableClassDesc());
  return desc;
}

const JavaClassDescPtr& FileClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(Name(kFileClassName), kFileSerialVersion, kScSerializable | kScWriteMethod,
                    Declare({kFilePathField}));
  return desc;
}

int32_t HashMapBucketCount(size_t size) {
  // The table doubles once an insertion takes the size past 3/4 of it.
  int64_t buckets = 16;
  // 100 entries exceed the limits 12, 24, 48 and 96 of 16 to 128 buckets, so the result is 256.
  // Growth stops at 2^30 whatever the size.
  while (static_cast<int64_t>(size) > buckets / 4 * 3 && buckets < (int64_t{1} << 30)) {
    buckets *= 2;
  }
  return static_cast<int32_t>(buckets);
}

// Dividing before multiplying keeps the result within int32_t even at 2^30 buckets, where 3 * 2^30
// would overflow.
int32_t HashMapThreshold(size_t size) { return size == 0 ? 0 : HashMapBucketCount(size) / 4 * 3; }

int32_t HashtableBucketCount(size_t size) {
  // An insertion rehashes to 2n+1 buckets when the count already reached the
  // threshold, so the final table is the first whose threshold holds `size`.
  int64_t buckets = 11;
  // For 20 entries, 11 buckets hold 8, 23 hold 17 and 47 hold 35, so the result is 47. The product
  // is cut just as in BuildHashtableLike, so the bucket count agrees with the threshold written
  // there.
  while (static_cast<int64_t>(size) >
             static_cast<int64_t>(static_cast<float>(buckets) * kLoadFactor) &&
         buckets < (int64_t{1} << 30)) {
    // Runs with buckets below 2^30, so the result is at most 2^31 - 1 and fits the cast below.
    buckets = buckets * 2 + 1;
  }
  return static_cast<int32_t>(buckets);
}

int32_t PropertiesBucketCount(size_t size) {
  int32_t count = static_cast<int32_t>(size);
  // The quotient is truncated and count / 20 is an integer division. 10 entries give 13 + 0 + 3 =
  // 16, which is even and above 10, so the next line makes it 15.
  int32_t length = static_cast<int32_t>(static_cast<float>(count) / kLoadFactor) + count / 20 + 3;
  if (length > count && (length & 1) == 0) --length;
  return length;
}

JavaRef MakeArrayList(std::vector<JavaRef> elements) {
  JavaObjectBuilder builder(ArrayListClassDesc());
  uint32_t size = static_cast<uint32_t>(elements.size());
  // The size goes out twice: as the field, which DecodeArrayList takes as the count, and as the
  // block's capacity, which it skips.
  builder.SetInt(kArrayListSizeField.name, static_cast<int32_t>(size))
      .AddBlock(kArrayListClassName, BigEndian32(size));
  for (JavaRef& element : elements) builder.AddContent(kArrayListClassName, std::move(element));
  return builder.Build();
}

JavaRef MakeHashSet(std::vector<JavaRef> elements) {
  JavaObjectBuilder builder(HashSetClassDesc());
  // DecodeHashSet reads these three numbers in the same order. The load factor goes out as raw
  // float bits, since the class has no field for it.
  builder.AddBlock(kHashSetClassName, BigEndian32(HashMapBucketCount(elements.size())) +
                                          BigEndian32(FloatBits(kLoadFactor)) +
                                          BigEndian32(static_cast<uint32_t>(elements.size())));
  for (JavaRef& element : elements) builder.AddContent(kHashSetClassName, std::move(element));
  return builder.Build();
}

JavaRef MakeHashMap(JavaEntries entries) {
  return BuildHashMapLike(HashMapClassDesc(), std::move(entries));
}

JavaRef MakeLinkedHashMap(JavaEntries entries) {
  return BuildHashMapLike(LinkedHashMapClassDesc(), std::move(entries));
}

// Writes the pairs as given, without sorting or checking them. The comparator is left unset, which
// DecodeMap accepts as null.
JavaRef MakeTreeMap(JavaEntries entries) {
  JavaObjectBuilder builder(TreeMapClassDesc());
  builder.AddBlock(kTreeMapClassName, BigEndian32(static_cast<uint32_t>(entries.size())));
  AddPairs(&builder, kTreeMapClassName, std::move(entries));
  return builder.Build();
}

JavaRef MakeHashtable(JavaEntries entries) {
  // Computed in its own statement: as an argument beside std::move(entries) it could be evaluated
  // after the move and see an empty vector.
  int32_t buckets = HashtableBucketCount(entries.size());
  return BuildHashtableLike(HashtableClassDesc(), buckets, std::move(entries));
}

JavaRef MakeProperties(JavaEntries entries) {
  int32_t buckets = PropertiesBucketCount(entries.size());
  return BuildHashtableLike(PropertiesClassDesc(), buckets, std::move(entries));
}

JavaRef MakeProperties(const std::vector<std::pair<std::string, std::string>>& entries) {
  JavaEntries refs;
  refs.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    refs.emplace_back(MakeJavaString(key), MakeJavaString(value));
  }
  // `refs` is a JavaEntries, so this picks the overload above and does not recurse.
  return MakeProperties(std::move(refs));
}

JavaRef MakeFile(std::string path) {
  JavaObjectBuilder builder(FileClassDesc());
  // The explicit length 2 matters: the separator is the char 0x002F, whose first byte is 0 and
  // would otherwise end the literal.
  builder.SetString(kFilePathField.name, std::move(path))
      .AddBlock(kFileClassName, std::string("\0/", 2));
  return builder.Build();
}

// Compares the name alone. A class of the same name with another serial version passes here but
// can still be refused by the decoders, which compare descriptors.
bool IsJavaObjectOf(const JavaRef& ref, std::string_view class_name) {
  const JavaObject* object = ref ? ref->AsObject() : nullptr;
  return object != nullptr && object->desc->name == class_name;
}

bool DecodeArrayList(const JavaRef& ref, std::vector<JavaRef>* elements, std::string* err) {
  const JavaObject* object = ObjectOf(ref, *ArrayListClassDesc(), err);
  if (object == nullptr) return false;
  const JavaValue* size;
  if (!FieldOf(*object, kArrayListSizeField, &size, err)) return false;
  int32_t count = std::get<int32_t>(*size);
  const std::string what(kArrayListClassName);
  if (!CheckCount(count, what, err)) return false;
  // The class has no superclass, so back() is its own part of the data.
  AnnotationCursor cursor(object->class_data.back().annotation, what);
  int32_t capacity;  // read and ignored, as a JDK does
  // Still has to be read, because that moves the cursor past the number to the first element.
  if (!cursor.ReadInt(&capacity, err)) return false;
  return ReadElements(&cursor, count, elements, err);
}

bool DecodeHashSet(const JavaRef& ref, std::vector<JavaRef>* elements, std::string* err) {
  const JavaObject* object = ObjectOf(ref, *HashSetClassDesc(), err);
  if (object == nullptr) return false;
  const std::string what(kHashSetClassName);
  AnnotationCursor cursor(object->class_data.back().annotation, what);
  int32_t capacity, count;
  float load_factor;
  if (!cursor.ReadInt(&capacity, err) || !cursor.ReadFloat(&load_factor, err) ||
      !cursor.ReadInt(&count, err)) {
    return false;
  }
  // The capacity must not be negative but has no other effect; `count` decides how many elements
  // are read.
  if (capacity < 0) {
    *err = what + ": negative capacity " + std::to_string(capacity);
    return false;
  }
  if (!CheckLoadFactor(load_factor, what, err) || !CheckCount(count, what, err)) return false;
  return ReadElements(&cursor, count, elements, err);
}

bool DecodeMap(const JavaRef& ref, JavaEntries* entries, std::string* err) {
  const JavaObject* object = ref ? ref->AsObject() : nullptr;
  // Also set for null and for values that are not objects, so that the last message can say what
  // was found. Such values fail in ObjectOf or at the end, before `object` is dereferenced.
  const std::string name = object ? object->desc->name : JavaTypeName(ref);
  if (name == kHashMapClassName || name == kLinkedHashMapClassName) {
    const JavaClassDescPtr& desc =
        name == kHashMapClassName ? HashMapClassDesc() : LinkedHashMapClassDesc();
    if (ObjectOf(ref, *desc, err) == nullptr) return false;
    const JavaValue* load_factor;
    if (!FieldOf(*object, kLoadFactorField, &load_factor, err)) return false;
    if (!CheckLoadFactor(std::get<float>(*load_factor), name, err)) return false;
    // front() is the topmost superclass's part. For a LinkedHashMap that is HashMap, where the
    // pairs are; for a HashMap it is its own.
    AnnotationCursor cursor(object->class_data.front().annotation, name);
    int32_t buckets, count;
    // The bucket count is read to reach the pair count behind it; its value plays no part.
    if (!cursor.ReadInt(&buckets, err) || !cursor.ReadInt(&count, err)) return false;
    if (!CheckCount(count, name, err)) return false;
    return ReadPairs(&cursor, count, entries, err);
  }
  if (name == kTreeMapClassName) {
    if (ObjectOf(ref, *TreeMapClassDesc(), err) == nullptr) return false;
    const JavaValue* comparator;
    if (!FieldOf(*object, kComparatorField, &comparator, err)) return false;
    // The result is a plain list of pairs with no place for a comparator, so a non-null one is
    // refused instead of being dropped silently.
    if (std::get<JavaRef>(*comparator)) {
      *err = name + " with a comparator is not supported";
      return false;
    }
    AnnotationCursor cursor(object->class_data.front().annotation, name);
    int32_t count;
    if (!cursor.ReadInt(&count, err) || !CheckCount(count, name, err)) return false;
    return ReadPairs(&cursor, count, entries, err);
  }
  if (name == kHashtableClassName || name == kPropertiesClassName) {
    const JavaClassDescPtr& desc =
        name == kHashtableClassName ? HashtableClassDesc() : PropertiesClassDesc();
    if (ObjectOf(ref, *desc, err) == nullptr) return false;
    if (name == kPropertiesClassName) {
      const JavaValue* defaults;
      if (!FieldOf(*object, kDefaultsField, &defaults, err)) return false;
      // Defaults are a second table whose pairs are not among these, so returning these alone
      // would lose them.
      if (std::get<JavaRef>(*defaults)) {
        *err = name + " with defaults is not supported";
        return false;
      }
    }
    const JavaValue* load_factor;
    if (!FieldOf(*object, kLoadFactorField, &load_factor, err)) return false;
    if (!CheckLoadFactor(std::get<float>(*load_factor), name, err)) return false;
    AnnotationCursor cursor(object->class_data.front().annotation, name);
    int32_t buckets, count;
    if (!cursor.ReadInt(&buckets, err) || !cursor.ReadInt(&count, err)) return false;
    if (!CheckCount(count, name, err)) return false;
    return ReadPairs(&cursor, count, entries, err);
  }
  *err = "expected a map, found " + name;
  return false;
}

bool DecodeStringMap(const JavaRef& ref, std::vector<std::pair<std::string, std::string>>* entries,
                     std::string* err) {
  JavaEntries refs;
  // Decodes into a local list first, so a failure here leaves `entries` as it was. A non-string
  // found later leaves the pairs before it in place.
  if (!DecodeMap(ref, &refs, err)) return false;
  entries->clear();
  entries->reserve(refs.size());
  for (const auto& [key, value] : refs) {
    // A null key or value counts as a non-string. If both are wrong, the message names the key.
    const std::string* k = key ? key->AsString() : nullptr;
    const std::string* v = value ? value->AsString() : nullptr;
    if (k == nullptr || v == nullptr) {
      *err = JavaTypeName(ref) + ": entry with a " + JavaTypeName(k ? value : key) +
             " where a string is expected";
      return false;
    }
    entries->emplace_back(*k, *v);
  }
  return true;
}

bool DecodeFile(const JavaRef& ref, std::string* path, std::string* err) {
  const JavaObject* object = ObjectOf(ref, *FileClassDesc(), err);
  if (object == nullptr) return false;
  const JavaValue* field;
  if (!FieldOf(*object, kFilePathField, &field, err)) return false;
  const JavaRef& text = std::get<JavaRef>(*field);
  if (!text || !text->AsString()) {
    *err = Name(kFileClassName) + ": path is " + JavaTypeName(text) + ", not a string";
    return false;
  }
  AnnotationCursor cursor(object->class_data.back().annotation, Name(kFileClassName));
  char16_t separator;
  if (!cursor.ReadChar(&separator, err)) return false;
  *path = *text->AsString();
  // With '/' as the separator the path is returned as stored, including any backslashes in it.
  if (separator != u'/') {
    // A JDK turns the writer's separator into its own.
    if (separator == 0 || separator >= 0x80) {
      *err = Name(kFileClassName) + ": unsupported path separator " + std::to_string(separator);
      return false;
    }
    // Comparing single chars works because 0 and values from 0x80 up were refused above.
    for (char& c : *path) {
      if (c == static_cast<char>(separator)) c = '/';
    }
  }
  return true;
}

}  // namespace tarvenix
