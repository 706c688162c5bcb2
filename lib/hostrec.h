// hostrec -- the shape of the program's host records: tables of services
// one module needs from others, filled at start-up in one place (wire).
//
// Rules of a host record:
//  1. Every entry has a named default, given beside the entry in the record
//     (`= DoesNothing` or a function of the owning module), so a record made
//     with `T()` or `T{}` is complete and callers call entries without a
//     null check.  The default does what the program does while the owner
//     of the entry is missing.
//  2. One row list per record, ROWS(X) with rows X(entry, why), names every
//     entry once: it gives the merge (MergeT), the report rows (TRows) and,
//     with HOST_RECORD's count, the size check.  `why` is the reason an
//     entry is expected to stay at its default (the module it waits for, in
//     plain words), HookServedByDefault when the default is the service
//     itself, or nullptr for an entry the start-up fills.
#ifndef BV_LIB_HOSTREC_H
#define BV_LIB_HOSTREC_H

// Defaults that answer a constant: a function of the entry's own type that
// does nothing and returns V (0 also as false or null; void returns nothing).
template <int V>
struct HookAnswer {
  template <class R, class... A>
  static R answer(A...) {
    if constexpr (V == 0) return R();
    else return R(V);
  }
  template <class R, class... A>
  using Fn = R (*)(A...);
  template <class R, class... A>
  constexpr operator Fn<R, A...>() const {
    return &answer<R, A...>;
  }
};
// The missing owner means "nothing happens".
inline constexpr HookAnswer<0> DoesNothing{};
// The missing owner means "yes, go on".
inline constexpr HookAnswer<1> AnswersOne{};

// The reason of an entry whose default is already its owner's own service
// (the platform's key state, the store's beep): it waits for nothing.
inline constexpr const char HookServedByDefault[] = "served by its default";

// One entry of one record as the wiring report shows it.
struct WireRow {
  const char *record;  // the record's variable ("StoreHook")
  const char *entry;   // the entry ("computeBandHeight")
  int atDefault;       // 1 while the entry holds its default
  const char *why;     // the reason it stays at its default, or null
};

// Declares the record's services (in the record's header, after the struct
// and its row list).
#define HOST_RECORD_DECLARE(Type, var) \
  extern Type var;                     \
  void Merge##Type(const Type *h);     \
  int Type##Rows(WireRow *out, int max);

#define HOSTREC_TAKE_(entry, why) \
  if (h->entry != d.entry) var_.entry = h->entry;
#define HOSTREC_ROW_(entry, why) \
  if (n < max) out[n] = WireRow{name_, #entry, var_.entry == d.entry, why};   \
  n++;
#define HOSTREC_COUNT_(entry, why) +1

// Defines the record variable (every entry at its default), the merge (the
// entries of *h that differ from the defaults replace the current ones), the
// row lister (the number of rows, however many fit in out) and the size
// check: an entry added to the struct but not to the list fails to build.
#define HOST_RECORD_DEFINE(Type, var, ROWS)                                    \
  Type var;                                                                     \
  void Merge##Type(const Type *h) {                                            \
    const Type d{};                                                             \
    Type &var_ = var;                                                           \
    ROWS(HOSTREC_TAKE_)                                                         \
  }                                                                             \
  int Type##Rows(WireRow *out, int max) {                                      \
    const Type d{};                                                             \
    const Type &var_ = var;                                                     \
    const char *name_ = #var;                                                   \
    int n = 0;                                                                  \
    ROWS(HOSTREC_ROW_)                                                          \
    return n;                                                                   \
  }                                                                             \
  static_assert(sizeof(Type) == (0 ROWS(HOSTREC_COUNT_)) * sizeof(void (*)()), \
                #ROWS " lists every entry of " #Type);

#endif
