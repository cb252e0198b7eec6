// QueryFilter: lets through the successors in which the query holds.
//
// Evaluating the query on a symbolic state restricts its zone to the part
// where the query holds; a successor with something left goes on with that
// part, the others are released.
// Representation: the query expression ("verifier:EXPRESSION", counted).
#pragma once

#include "pipeline/filter.h"
#include "pipeline/successor.h"
#include "runtime/expression.h"

class QueryFilter : public pipeline::AbstractFilter<Successor, Successor> {
public:
    static QueryFilter* create() { return new QueryFilter(); }

    // Reads "verifier:EXPRESSION" (keeps a counted reference, drops the old one).
    void setProperty(const char* key, void* value) override;
    // Pre: a query was set (Bug otherwise). Post: the state went on restricted
    // to the query (answer: downstream's), or was released (answer: false),
    // also when evaluation throws.
    bool put(Successor* successor) override;

    Expression* getExpression() const { return expression_.get(); }

private:
    QueryFilter() = default;

    ExpressionRef expression_;
};
