// Connectable: the virtual base of every pipeline element.
//
// A pipeline is a chain of elements that push items to each other (a push
// model: put returns only after everything downstream has dealt with the
// item). Every element, whatever it consumes or produces, is configured the
// same way before a search and reset the same way after it:
//   setProperty  one setting, a key of the shared vocabulary in
//                pipeline/property_keys.h compared by address, and an untyped
//                value whose type the key fixes (pipeline/property_values.h);
//                an element ignores every key it does not know
//   initialise   once, after every property and before the first item
//   clear        after a search, drops what the element kept
// The base versions do nothing. Connectable is always inherited virtually, so
// an element that is both a sink and a source is one Connectable.
#pragma once

namespace pipeline {

class Connectable {
public:
    Connectable() = default;
    Connectable(const Connectable&) = delete;
    Connectable& operator=(const Connectable&) = delete;
    virtual ~Connectable() = default;

    virtual void initialise() {}
    virtual void clear() {}
    virtual void setProperty(const char* /*key*/, void* /*value*/) {}
};

}  // namespace pipeline
