// Federation subtraction. Each zone r of the federation that meets the
// subtracted closed matrix q is cut along the constraints of q's minimal
// graph into pieces that lie outside q: a piece is r tightened by the
// complement of one constraint after r was tightened by the constraints cut
// before. The cut order prefers constraints along which r is unbounded, then
// those along which r reaches furthest beyond q. The pieces of one zone are
// pairwise disjoint; pieces and the result gathered so far absorb each other,
// nothing is merged.
#include <cassert>
#include <cstdint>

#include "dbm/fed.h"
#include "dbm/fed_list.h"
#include "dbm/fed_scratch.h"
#include "dbm/matrix.h"
#include "dbm/min_graph.h"

namespace dbm {

namespace {

struct Candidate {
    uint32_t i;
    uint32_t j;
};

// Cut score of candidate (i, j): lower is preferred; kInfinity when another
// clock m makes the cut along (i, j) a poor one (the constant of q(i, j)
// exceeds the constants of q(m, j) + r(i, m) or of q(i, m) + r(m, j)).
// Computed in 64 bits: three bounds may not fit a 32-bit sum.
int64_t cutScore(const EncodedBound* q, const EncodedBound* r, uint32_t n, uint32_t i, uint32_t j) {
    const int64_t qij = q[i * n + j] | 1;
    for (uint32_t m = 0; m < n; ++m) {
        if (m == i || m == j) continue;
        EncodedBound qmj = q[m * n + j], rim = r[i * n + m];
        if (isFinite(qmj) && isFinite(rim) && qij - (qmj | 1) - (rim | 1) >= 0) return kInfinity;
        EncodedBound qim = q[i * n + m], rmj = r[m * n + j];
        if (isFinite(qim) && isFinite(rmj) && qij - (qim | 1) - (rmj | 1) >= 0) return kInfinity;
    }
    return qij - r[i * n + j];
}

// A new node at the front of out holding a copy of r tightened by the
// complement of q's constraint (i, j). Pre: the piece is not empty.
void cutPiece(const EncodedBound* r, const EncodedBound* q, uint32_t n, uint32_t i, uint32_t j, ZoneList& out) {
    FedNode* node = newFedNode(nullptr);
    try {
        node->zone.assignMatrix(r, n);
        EncodedBound* piece = node->zone.mutableMatrix();
        piece[j * n + i] = complementBound(q[i * n + j]);
        closeAfterPair(piece, n, j, i);
    } catch (...) {
        freeFedNode(node);
        throw;
    }
    out.pushFront(node);
}

// The candidates of one zone r: the constraints of q's list that cut r
// (q(i, j) tighter than r(i, j)), in bit order.
class Candidates {
public:
    Candidates(const EncodedBound* q, const EncodedBound* r, const uint32_t* bits, uint32_t c, uint32_t n) : items_(c) {
        for (uint32_t w = 0, seen = 0; seen < c; ++w) {
            for (uint32_t word = bits[w]; word != 0 && seen < c; word &= word - 1) {
                const uint32_t k = w * 32 + uint32_t(__builtin_ctz(word));
                ++seen;
                if (q[k] < r[k]) items_[count_++] = Candidate{k / n, k % n};
            }
        }
    }
    uint32_t count() const { return count_; }
    const Candidate& operator[](uint32_t k) { return items_[k]; }
    // The last candidate moves into index k.
    void remove(uint32_t k) { items_[k] = items_[--count_]; }

private:
    FedScratch<Candidate, 128> items_;
    uint32_t count_ = 0;
};

enum class PassResult { Outside, Inside, Cut };

// One pass over the candidates for r as cut so far: Outside when r has no
// valuation in q, Inside when every candidate is satisfied (spent ones are
// removed), else Cut with the chosen candidate in `chosen`: the first one
// along which r is unbounded, otherwise the best score (first among equals).
PassResult choose(Candidates& cands, const EncodedBound* q, const EncodedBound* r, uint32_t n, uint32_t& chosen) {
    int64_t best = 0x7fffffff;
    bool unbounded = false;
    for (uint32_t k = 0; k < cands.count();) {
        const uint32_t i = cands[k].i, j = cands[k].j;
        const EncodedBound qij = q[i * n + j], rij = r[i * n + j];
        if (contradicts(qij, r[j * n + i])) return PassResult::Outside;
        if (rij <= qij) {  // spent: r satisfies it already
            cands.remove(k);
            continue;
        }
        if (!unbounded) {
            if (rij == kInfinity) {
                chosen = k;
                unbounded = true;
            } else if (const int64_t score = cutScore(q, r, n, i, j); score < best) {
                best = score;
                chosen = k;
            }
        }
        ++k;
    }
    return cands.count() == 0 ? PassResult::Inside : PassResult::Cut;
}

// r minus q for the zone r held by node N, as pieces put at the front of out
// as they are made: each pass cuts off r outside one constraint of q and
// keeps r inside it; the last cut keeps r outside, in N. N is given back
// when r turns out to lie in q. On an exception (no memory) out holds the
// pieces made so far and N with a valid zone.
// Pre: n >= 2; q closed and meets r; bits/c is q's constraint list, c >= 1.
void subtractFromZone(FedNode* N, const EncodedBound* q, const uint32_t* bits, uint32_t c, uint32_t n, ZoneList& out) {
    const EncodedBound* r = N->zone.matrix();
    Candidates cands(q, r, bits, c, n);
    if (cands.count() == 0) {  // r lies inside every constraint of q
        freeFedNode(N);
        return;
    }
    try {
        for (;;) {
            uint32_t chosen = 0;
            const PassResult result = choose(cands, q, r, n, chosen);
            if (result == PassResult::Outside) {
                out.pushFront(N);
                return;
            }
            if (result == PassResult::Inside) {
                freeFedNode(N);
                return;
            }
            const uint32_t i = cands[chosen].i, j = cands[chosen].j;
            cands.remove(chosen);
            if (cands.count() == 0) {  // the last cut: keep r outside the constraint
                EncodedBound* rw = N->zone.mutableMatrix();
                rw[j * n + i] = complementBound(q[i * n + j]);
                closeAfterPair(rw, n, j, i);
                out.pushFront(N);
                return;
            }
            cutPiece(r, q, n, i, j, out);
            EncodedBound* rw = N->zone.mutableMatrix();
            rw[i * n + j] = q[i * n + j];
            closeAfterPair(rw, n, i, j);
            r = rw;
        }
    } catch (...) {
        out.pushFront(N);
        throw;
    }
}

// Mutual absorption: zones of L included in a zone of R and zones of R
// included in a zone of L are erased (of two equal zones, R's goes).
// Pre: every zone non-empty and of dimension n.
void absorbBetweenLists(ZoneList& R, ZoneList& L, uint32_t n) {
    for (FedNode** ra = &R.first; *ra != nullptr;) {
        FedNode* a = *ra;
        const EncodedBound* am = a->zone.matrix();
        bool erased = false;
        for (FedNode** lb = &L.first; *lb != nullptr;) {
            const EncodedBound* bm = (*lb)->zone.matrix();
            const Relation rel = am == bm ? Equal : compareMatrices(am, bm, n);
            if (rel == Superset) {
                L.eraseAt(lb);
            } else if (rel & Subset) {
                R.eraseAt(ra);
                erased = true;
                break;
            } else {
                lb = &(*lb)->next;
            }
        }
        if (!erased) ra = &a->next;
    }
}

}  // namespace

void fed_t::subtractMatrixInPlace(const EncodedBound* q, uint32_t n) {
    FedHeader* h = h_;
    assert(h->refCount == 1);
    if (n <= 1) {
        freeFedList(h->list);
        h->list = nullptr;
        h->count = 0;
        return;
    }
    // q may be the matrix of one of this list's own blocks: hold that block,
    // so that cutting or dropping its zone can neither write into q nor
    // recycle it while it is read.
    zoneref_t holdQ(n);
    for (FedNode* node = h->list; node != nullptr; node = node->next) {
        if (node->zone.matrix() == q) {
            holdQ = node->zone;
            break;
        }
    }
    FedScratch<uint32_t, 64> bits(minGraphWords(n) + 1);
    int64_t constraints = -1;  // q's constraint list, computed on first need
    ZoneList result, pieces;
    FedNode* rest = h->list;
    h->list = nullptr;
    h->count = 0;
    try {
        while (rest != nullptr) {
            FedNode* node = rest;
            rest = node->next;
            if (!matricesIntersect(node->zone.matrix(), q, n)) {
                result.pushFront(node);
                continue;
            }
            if (constraints < 0) {
                uint32_t c = analyseMinimalGraph(q, n, bits.data());
                constraints = dropImplicitLowerBounds(q, n, bits.data(), c);
                if (constraints == 0) {  // q is the unconstrained zone
                    node->next = rest;
                    freeFedList(node);
                    freeFedList(result.first);
                    return;
                }
            }
            subtractFromZone(node, q, bits.data(), static_cast<uint32_t>(constraints), n, pieces);
            absorbBetweenLists(result, pieces, n);
            result = pieces.count < result.count ? concatLists(pieces, result) : concatLists(result, pieces);
            pieces = ZoneList{};
        }
    } catch (...) {
        // Keep every zone exactly once: the federation stays valid.
        ZoneList all = concatLists(concatLists(result, pieces), ZoneList{rest, listLength(rest)});
        h->list = all.first;
        h->count = all.count;
        throw;
    }
    h->list = result.first;
    h->count = result.count;
}

void fed_t::subtractMatrix(const EncodedBound* q) {
    if (isEmpty()) return;
    if (h_->dimension == 1) {
        makeEmpty();
        return;
    }
    detach();
    subtractMatrixInPlace(q, h_->dimension);
}

void fed_t::subtractZone(const zoneref_t& z) {
    if (isEmpty() || z.isEmpty()) return;
    if (h_->dimension == 1) {
        makeEmpty();
        return;
    }
    assert(z.getDimension() == h_->dimension);
    zoneref_t held = z;  // z may be a zone of this list
    detach();
    subtractMatrixInPlace(held.matrix(), h_->dimension);
}

void fed_t::subtractAll(const fed_t& other) {
    if (h_ == other.h_) {
        makeEmpty();
        return;
    }
    if (other.size() == 1) {
        subtractZone(other.firstZone());
        return;
    }
    if (isEmpty() || other.isEmpty()) return;
    assert(other.h_->dimension == h_->dimension);
    fed_t source = other;  // keeps the other's zones alive while this one changes
    detach();
    for (const zoneref_t& z : source) {
        subtractMatrixInPlace(z.matrix(), h_->dimension);
        if (isEmpty()) return;
    }
}

}  // namespace dbm
