// Double dispatch over the compiled model: System, Process, Location, Edge.
//
// A System visits every static process, a Process its locations and then its
// edges, each before the container itself, so one accept on the System visits
// every location and edge before its process and every process before the
// System. Visits default to doing nothing.
#pragma once

class System;
class Process;
class Location;
class Edge;

class ModelVisitor {
public:
    virtual ~ModelVisitor() = default;
    virtual void visitSystem(System*) {}
    virtual void visitProcess(Process*) {}
    virtual void visitLocation(Location*) {}
    virtual void visitEdge(Edge*) {}
};

// Base of the model classes that a ModelVisitor walks.
class ModelElement {
public:
    virtual ~ModelElement() = default;
    virtual void accept(ModelVisitor& visitor) = 0;
};
