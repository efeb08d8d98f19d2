#ifndef ARCHIVE_JAVA_MODIFIED_UTF8_H_
#define ARCHIVE_JAVA_MODIFIED_UTF8_H_

// Java's "modified UTF-8" (the encoding of DataOutput.writeUTF) against the
// UTF-8 strings of the value model. Modified UTF-8 writes U+0000 as C0 80
// and a supplementary character as its two UTF-16 surrogates, 3 bytes each.
// An unpaired surrogate, legal in a Java string, is kept in the model as its
// 3-byte form.

#include <string>
#include <string_view>

namespace tarvenix {

// False on bytes that a JDK's readUTF rejects.
bool ModifiedUtf8ToUtf8(std::string_view in, std::string* out);
// False when `in` isn't UTF-8 (3-byte surrogate forms allowed).
bool Utf8ToModifiedUtf8(std::string_view in, std::string* out);
// UTF-16 code units of a model string; false when `in` isn't UTF-8.
bool Utf8ToUtf16(std::string_view in, std::u16string* out);

}  // namespace tarvenix

#endif  // ARCHIVE_JAVA_MODIFIED_UTF8_H_
