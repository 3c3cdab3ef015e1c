#pragma once
// Named addresses: the text by which a control names its parameter, turned into the numeric
// entries a proxy binds to. Names are resolved through NS_LookupUtility, so a reference to it
// (NS_LookupUtility::AddRef) must be held while these are called.

#include "imemapi.h"
#include <QString>
// Server channels every element has; entry 0 of a parsed address covers 0 .. 72.
inline constexpr int kChannelsPerElement = 73;
// Entries a parsed address holds at the most (entry 0 and 15 further entries).
inline constexpr int kMaxAddressEntries = 16;

// Parses a named address into `out`: out.count entries in out.entries (allocated with new[],
// owned by the caller afterwards; count 0 and null entries when nothing was parsed). What `out`
// held before is overwritten, not freed. Answers out.count.
int ParseNamedAddress(const QString& text, IMemAPI::TCompleteAddress& out);

// The entry a proxy on `serverChannel` binds to, with its relative forms resolved, in `bound`;
// false when no entry is taken (the proxy then stays unbound).
bool SelectAddressEntry(const IMemAPI::TCompleteAddress& parsed, int serverChannel,
                        IMemAPI::TSingleAddress& bound);

// Resolves the first query of a null-text-terminated array of "group/param" queries; the
// answer of IMemAPI::MAPI_translateSymbolicNames.
long TranslateSymbolicNames(IMemAPI::TSymbolQuery* queries);
