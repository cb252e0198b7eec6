// Stored zones: the compact word-array form (EncodedDBM) in which the state
// storages keep closed zones, its writers, and the readers that compare a live
// closed matrix with a stored zone without decoding it where they can.
//
// Representation (details in dbm/encoded_format.h): a header word (dimension,
// form code, constraint count) followed by either a copy of the matrix
// without its diagonal, or the minimal constraint graph of the zone (bounds
// plus a bit matrix or a list of index pairs); bounds are 32-bit words or,
// when every finite bound fits, 16-bit halves. Writers choose the smallest
// form; readers dispatch on the form code.
//
// A stored form with the never-written form codes 2 or 3 means the store is
// corrupt: the readers then write one red line to standard error and end the
// process with exit status 2 without unwinding.
#pragma once

#include "base/data_allocator.h"
#include "dbm/bound.h"

#include <cstdint>

namespace dbm {

// Read-only view of a stored zone: points at its header word.
using EncodedDBM = const uint32_t*;

// ---- Writing ------------------------------------------------------------

// Writes closed matrix D (dimension n, 1 <= n <= 0xffff) into one block of
// leading + size words obtained from alloc(leading + size, context); the form
// starts at word `leading` (the words before it are the caller's) and the
// block start is returned. minimal = false: copy form (or, for n <= 2, the
// small-dimension forms); minimal = true: the smallest form of its minimal
// graph, as writeEncodedAnalysed. 16-bit bounds only when allow16 and every
// finite bound fits. The release callback is accepted for the storages'
// calling convention; the writers size the block exactly and never give words
// back. Throws only what alloc throws; nothing is written then.
uint32_t* writeEncoded(const EncodedBound* D, uint32_t n, bool minimal, bool allow16, void* context,
                       base::AllocateWordsFn alloc, base::ReleaseWordsFn release, uint32_t leading);

// As writeEncoded with minimal = true, from an analysis made by
// analyseMinimalGraph(D, n, bits) (bits and count; the implicit lower bounds
// are dropped from bits here first, for n >= 2).
uint32_t* writeEncodedAnalysed(const EncodedBound* D, uint32_t n, uint32_t* bits, uint32_t count, bool allow16,
                               void* context, base::AllocateWordsFn alloc, base::ReleaseWordsFn release,
                               uint32_t leading);

// ---- Shape ---------------------------------------------------------------

inline uint32_t encodedDimension(EncodedDBM form) { return form[0] & 0xffff; }

// Words of the form, header included (what the writer filled after the
// leading words).
uint32_t encodedSizeInWords(EncodedDBM form);

// ---- Reading ---------------------------------------------------------------

// Writes the full closed matrix of the form into out (room for n·n entries)
// and returns its dimension n; the dimension-1 form writes the single <= 0.
uint32_t decodeEncoded(EncodedBound* out, EncodedDBM form);

// True when closed matrix D (dimension n) equals the stored zone.
bool equalsEncoded(const EncodedBound* D, uint32_t n, EncodedDBM form);

// The same, reusing D's analysis (bits, count) from analyseMinimalGraph; for
// minimal forms the implicit lower bounds are dropped from it first and the
// caller's bits and count are updated (idempotent, so one analysis serves a
// whole chain of candidates).
bool equalsEncodedAnalysed(const EncodedBound* D, uint32_t n, uint32_t* bits, uint32_t& count, EncodedDBM form);

// Relation of closed matrix D to the stored zone. Without scratch (null): only
// Subset (D included, equal zones too) or Different. With scratch (room for
// n·n entries): the exact relation; when the stored zone had to be decoded,
// scratch holds it afterwards (its first word is then 1), otherwise scratch is
// left untouched. Differing dimensions give Different.
Relation compareWithEncoded(const EncodedBound* D, uint32_t n, EncodedDBM form, EncodedBound* scratch);

// D becomes the convex hull of D and the stored zone (same dimension n);
// scratch has room for n·n entries. Nothing when n < 2.
void hullWithEncoded(EncodedBound* D, uint32_t n, EncodedDBM form, EncodedBound* scratch);

// True when no clock of the stored zone has a lower bound above 0.
bool encodedLowerBoundsAtMostZero(EncodedDBM form);

}  // namespace dbm
