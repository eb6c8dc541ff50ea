/*
 * Ties GLib and GObject lifetimes to C++ scope, so that early returns release what was acquired.
 * GRefPtr shares a GObject by counting references, GUniquePtr gives a plain GLib allocation a
 * single owner with the matching free function, and GErrorOut collects an error from a call and
 * frees it. Whether a raw object pointer enters through adoptGRef or retainGRef depends on whether
 * the caller already owns a reference to hand over.
 */
#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace tessera {

// A reference-counting handle for GObject types. adoptGRef takes over a transfer-full
// reference; retainGRef adds one of its own and sinks a floating reference, so GTK
// widgets created floating are owned exactly once.
template <typename T>
class GRefPtr {
  public:
    GRefPtr() = default;
    GRefPtr(std::nullptr_t) {}
    GRefPtr(const GRefPtr& other) : ptr_(other.ptr_) {
        if (ptr_) {
            g_object_ref(ptr_);
        }
    }
    GRefPtr(GRefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    // The parameter is taken by value, so copying or moving has already happened on entry. After
    // the swap it holds the old pointer and drops that reference as it is destroyed, which also
    // covers self-assignment.
    GRefPtr& operator=(GRefPtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~GRefPtr() {
        if (ptr_) {
            g_object_unref(ptr_);
        }
    }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // Hands the reference to the caller, who must then unref it; nothing is released here.
    T* release() { return std::exchange(ptr_, nullptr); }
    void reset() { GRefPtr().swap(*this); }
    void swap(GRefPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

    friend bool operator==(const GRefPtr& a, const GRefPtr& b) { return a.ptr_ == b.ptr_; }

    template <typename U>
    friend GRefPtr<U> adoptGRef(U* ptr);

  private:
    T* ptr_ = nullptr;
};

template <typename T>
GRefPtr<T> adoptGRef(T* ptr) {
    GRefPtr<T> ref;
    ref.ptr_ = ptr;
    return ref;
}

template <typename T>
GRefPtr<T> retainGRef(T* ptr) {
    if (ptr) {
        // A floating reference is converted and a normal one gets a companion; both ways one
        // reference is there for adoptGRef to take.
        g_object_ref_sink(ptr);
    }
    return adoptGRef(ptr);
}

// unique_ptr with the right free function for plain GLib types.
template <typename T>
struct GDeleter;

template <>
struct GDeleter<GError> {
    void operator()(GError* p) const { g_error_free(p); }
};
template <>
struct GDeleter<char> {
    void operator()(char* p) const { g_free(p); }
};
template <>
struct GDeleter<char*> {
    void operator()(char** p) const { g_strfreev(p); }
};
template <>
struct GDeleter<GVariant> {
    void operator()(GVariant* p) const { g_variant_unref(p); }
};
template <>
struct GDeleter<GBytes> {
    void operator()(GBytes* p) const { g_bytes_unref(p); }
};
template <>
struct GDeleter<GMainLoop> {
    void operator()(GMainLoop* p) const { g_main_loop_unref(p); }
};
template <>
struct GDeleter<GMainContext> {
    void operator()(GMainContext* p) const { g_main_context_unref(p); }
};
template <>
struct GDeleter<GSource> {
    void operator()(GSource* p) const {
        // Dropping the reference alone would leave an attached source running, since its context
        // holds another one; destroying detaches it first.
        g_source_destroy(p);
        g_source_unref(p);
    }
};
template <>
struct GDeleter<GUri> {
    void operator()(GUri* p) const { g_uri_unref(p); }
};
template <>
struct GDeleter<GKeyFile> {
    void operator()(GKeyFile* p) const { g_key_file_unref(p); }
};
template <>
struct GDeleter<GDir> {
    void operator()(GDir* p) const { g_dir_close(p); }
};

// unique_ptr skips its deleter for null, so the deleters need no check of their own.
template <typename T>
using GUniquePtr = std::unique_ptr<T, GDeleter<T>>;

using GUniqueError = GUniquePtr<GError>;
using GUniqueString = GUniquePtr<char>;
using GUniqueStrv = GUniquePtr<char*>;

// Out-parameter helper for functions that report a GError**:
//   GErrorOut error;  g_file_get_contents(path, &data, &size, error.out());
class GErrorOut {
  public:
    // GLib expects the pointed-to error to be null on entry, so use a fresh object for each call
    // that may fail.
    GError** out() { return &error_; }
    ~GErrorOut() {
        if (error_) {
            g_error_free(error_);
        }
    }
    explicit operator bool() const { return error_ != nullptr; }
    const char* message() const { return error_ ? error_->message : ""; }
    const GError* get() const { return error_; }
    bool matches(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }

  private:
    GError* error_ = nullptr;
};

}  // namespace tessera
