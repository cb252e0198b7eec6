// The document text of Fischer's mutual exclusion protocol with n processes
// (one clock x each; k is the bound of the request location), as the
// benchmarks load it.
//
// Locations A, req (invariant x <= k), wait and cs; A -> req when id == 0,
// req -> wait setting id, wait -> req when id == 0 again, wait -> cs once
// x > k and id is still the process's own, cs -> A clearing id.
//
// Options: named instances "P1 = P(1); ..." (the default) or the template
// alone with a bounded parameter, so that the processes are P(1) .. P(n); and
// an exponential rate on every location without an invariant (A, wait, cs),
// which the statistical semantics needs there.
#pragma once

#include <string>

namespace bench_fischer {

struct FischerOptions {
    bool partialInstances = false;  // "system P;" over const int[1,N] pid
    std::string rate;               // the exponential rate of A, wait and cs; empty: none
};

inline std::string fischerDocument(int n, int k, const FischerOptions& options = {}) {
    auto location = [](const std::string& id, const std::string& invariant, const std::string& rate) {
        std::string text = "<location id=\"" + id + "\"><name>" + id + "</name>";
        if (!invariant.empty()) text += "<label kind=\"invariant\">" + invariant + "</label>";
        if (!rate.empty()) text += "<label kind=\"exponentialrate\">" + rate + "</label>";
        return text + "</location>";
    };
    auto edge = [](const std::string& from, const std::string& to, const std::string& guard,
                   const std::string& update) {
        std::string text = "<transition><source ref=\"" + from + "\"/><target ref=\"" + to + "\"/>";
        if (!guard.empty()) text += "<label kind=\"guard\">" + guard + "</label>";
        if (!update.empty()) text += "<label kind=\"assignment\">" + update + "</label>";
        return text + "</transition>";
    };
    const std::string& rate = options.rate;
    const std::string parameter = options.partialInstances ? "const int[1,N] pid" : "const int pid";
    std::string doc = "<nta><declaration>const int N = " + std::to_string(n) + "; const int k = " + std::to_string(k) +
                      "; int[0,N] id;</declaration>"
                      "<template><name>P</name><parameter>" +
                      parameter +
                      "</parameter>"
                      "<declaration>clock x;</declaration>" +
                      location("A", "", rate) + location("req", "x &lt;= k", "") + location("wait", "", rate) +
                      location("cs", "", rate) + "<init ref=\"A\"/>" + edge("A", "req", "id == 0", "x = 0") +
                      edge("req", "wait", "x &lt;= k", "x = 0, id = pid") + edge("wait", "req", "id == 0", "x = 0") +
                      edge("wait", "cs", "x &gt; k &amp;&amp; id == pid", "") + edge("cs", "A", "", "id = 0") +
                      "</template><system>";
    if (options.partialInstances) return doc + "system P;</system></nta>";
    std::string list;
    for (int i = 1; i <= n; ++i) {
        doc += "P" + std::to_string(i) + " = P(" + std::to_string(i) + "); ";
        list += (i > 1 ? ", P" : "P") + std::to_string(i);
    }
    return doc + "system " + list + ";</system></nta>";
}

}  // namespace bench_fischer
