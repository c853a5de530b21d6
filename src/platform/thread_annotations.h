#ifndef OQLST_PLATFORM_THREAD_ANNOTATIONS_H_
#define OQLST_PLATFORM_THREAD_ANNOTATIONS_H_

// Marks for what guards data shared between threads, checked by clang's
// -Wthread-safety; other compilers see nothing.
#if defined(__clang__)
#define OQLST_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define OQLST_THREAD_ANNOTATION(x)
#endif

// A type that is a lock.
#define CAPABILITY(x) OQLST_THREAD_ANNOTATION(capability(x))
// A type whose objects hold a lock for their lifetime.
#define SCOPED_CAPABILITY OQLST_THREAD_ANNOTATION(scoped_lockable)
// The field is read and written only with the lock held.
#define GUARDED_BY(x) OQLST_THREAD_ANNOTATION(guarded_by(x))
// What the pointer points to is used only with the lock held.
#define PT_GUARDED_BY(x) OQLST_THREAD_ANNOTATION(pt_guarded_by(x))
// The caller holds the lock.
#define REQUIRES(...) OQLST_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// The function takes the lock and returns with it held.
#define ACQUIRE(...) OQLST_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// The function releases a lock that the caller held.
#define RELEASE(...) OQLST_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// The caller must not hold the lock (the function takes it).
#define EXCLUDES(...) OQLST_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// The function returns a reference to the lock.
#define RETURN_CAPABILITY(x) OQLST_THREAD_ANNOTATION(lock_returned(x))
// The analysis is off for this function (say why where it is used).
#define NO_THREAD_SAFETY_ANALYSIS \
  OQLST_THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // OQLST_PLATFORM_THREAD_ANNOTATIONS_H_
