#ifndef FRAMEWORK_GUI_GOBJECT_PTR_H_
#define FRAMEWORK_GUI_GOBJECT_PTR_H_

#include <memory>

#include <glib-object.h>

namespace tarvenix {

// Owns one reference to a GObject (a pixbuf, a CSS provider, a cursor).
struct GObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a *_new result).
template <typename T>
GObjectPtr<T> AdoptRef(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of its own to a borrowed object.
template <typename T>
GObjectPtr<T> ShareRef(T* object) {
  if (object != nullptr) g_object_ref(object);
  return GObjectPtr<T>(object);
}

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_GOBJECT_PTR_H_
