// Typed access to the untyped values of the property keys.
//
// setProperty carries its value as void*; the key fixes the real type. For
// every key of pipeline/property_keys.h, KeyValue<key> says how its value
// travels and how a receiver reads it:
//   ReadAtOnce<T>  the sender passes a pointer to a T it owns; the receiver
//                  copies the T during the call. A null value is an internal
//                  fault (Bug naming the key).
//   Kept<T>        an object pointer, possibly null, that the receiver may keep
//                  (counted objects through a counted reference).
//   Function       a StateFunction, carried in the pointer itself.
//   Presence       any pointer; only whether it is null counts.
//   Untyped        keys without a value type of their own.
// Senders write send<keys::kX>(element, value) and receivers
//   if (key == keys::kStateOrder) order_ = read<keys::kStateOrder>(value);
// so that a value of the wrong type does not compile on either side.
#pragma once

#include "pipeline/connectable.h"
#include "pipeline/property_keys.h"

#include <cstdint>
#include <string>

namespace base {
class Object;
struct EnvironmentSwitches;
}  // namespace base
namespace smc {
class StatisticalJob;
}
class CSS;
class Expression;
class ExtrapolationInfo;
class ScalarsetInfo;
class StatisticsCollector;
class SymbolicState;
class System;
class TraceStore;

namespace pipeline {

// A function of a waiting state: its priority, or the cost of the search.
using StateFunction = int32_t (*)(SymbolicState*);

namespace value {

// Throws Bug: a read-at-once key arrived without a value.
[[noreturn]] void missingValue(const char* key);

template <typename T>
struct ReadAtOnce {
    using Sent = const T*;
    using Read = T;
    static void* pack(const T* value) { return const_cast<T*>(value); }
    static T read(const char* key, void* value) {
        if (value == nullptr) missingValue(key);
        return *static_cast<const T*>(value);
    }
};

template <typename T>
struct Kept {
    using Sent = T*;
    using Read = T*;
    static void* pack(T* value) { return const_cast<void*>(static_cast<const void*>(value)); }
    static T* read(const char*, void* value) { return static_cast<T*>(value); }
};

struct Function {
    using Sent = StateFunction;
    using Read = StateFunction;
    static void* pack(StateFunction f) { return reinterpret_cast<void*>(f); }
    static StateFunction read(const char*, void* value) { return reinterpret_cast<StateFunction>(value); }
};

struct Presence {
    using Sent = const void*;
    using Read = bool;
    static void* pack(const void* value) { return const_cast<void*>(value); }
    static bool read(const char*, void* value) { return value != nullptr; }
};

struct Untyped {
    using Sent = void*;
    using Read = void*;
    static void* pack(void* value) { return value; }
    static void* read(const char*, void* value) { return value; }
};

}  // namespace value

// Specialised for every key below; a key outside the vocabulary has no entry.
template <const char* Key>
struct KeyValue;

template <>
struct KeyValue<keys::kZoltStrategy> : value::Untyped {};
template <>
struct KeyValue<keys::kSmcSamplingTime> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kOptionTrace> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kDeltaTime> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kSmcResolution> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kMeasureMitlDepth> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kSmcDelayVariable> : value::Kept<void> {};
template <>
struct KeyValue<keys::kFilterStrategy> : value::Untyped {};
template <>
struct KeyValue<keys::kLearningOutput> : value::Untyped {};
template <>
struct KeyValue<keys::kLearningEvaluations> : value::Untyped {};
template <>
struct KeyValue<keys::kLearningBucketSize> : value::Untyped {};
template <>
struct KeyValue<keys::kLearningGoodRuns> : value::Untyped {};
template <>
struct KeyValue<keys::kLearningMaxRuns> : value::Untyped {};
template <>
struct KeyValue<keys::kSmcStrategy> : value::Kept<base::Object> {};
template <>
struct KeyValue<keys::kSmcStopCondition> : value::Kept<Expression> {};
template <>
struct KeyValue<keys::kSmcLogFileName> : value::ReadAtOnce<std::string> {};
template <>
struct KeyValue<keys::kSmcLog> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kSmcCover> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kCmpParam> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kRatioU1> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kRatioU0> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kNbRuns> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kFeedback> : value::Kept<std::string> {};
template <>
struct KeyValue<keys::kHistoWidth> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kHistoBars> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kEpsilon> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kBeta> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kAlpha> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kRunBound> : value::Untyped {};
template <>
struct KeyValue<keys::kDeltaPlus> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kDeltaMinus> : value::ReadAtOnce<double> {};
template <>
struct KeyValue<keys::kProbability> : value::Kept<double> {};
template <>
struct KeyValue<keys::kActiveProc> : value::Kept<const char> {};
template <>
struct KeyValue<keys::kExtrapolatorFilter> : value::Untyped {};
template <>
struct KeyValue<keys::kTurnAction> : value::Untyped {};
template <>
struct KeyValue<keys::kRecordSource> : value::Kept<SymbolicState> {};
template <>
struct KeyValue<keys::kSupFeedback> : value::Kept<void> {};
template <>
struct KeyValue<keys::kTargetOrder> : value::Kept<const base::EnvironmentSwitches> {};
template <>
struct KeyValue<keys::kBelmoDrift> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kStateOrder> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kColorStateSet> : value::Kept<CSS> {};
template <>
struct KeyValue<keys::kSpaceOpt> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kScalarsetInfo> : value::Kept<ScalarsetInfo> {};
template <>
struct KeyValue<keys::kReuseKeys> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kExtrapolateLU> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kEdgeSelector> : value::Untyped {};
template <>
struct KeyValue<keys::kStatistics> : value::Kept<StatisticsCollector> {};
template <>
struct KeyValue<keys::kPriorityFunction> : value::Function {};
template <>
struct KeyValue<keys::kRandomise> : value::Presence {};
template <>
struct KeyValue<keys::kPassedSize> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kReduce> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kPruneSatisfyingStates> : value::Untyped {};
template <>
struct KeyValue<keys::kRemaining> : value::Untyped {};
template <>
struct KeyValue<keys::kPruning> : value::Function {};
template <>
struct KeyValue<keys::kSupCost> : value::Untyped {};
template <>
struct KeyValue<keys::kInfCost> : value::Untyped {};
template <>
struct KeyValue<keys::kJob> : value::Kept<smc::StatisticalJob> {};
template <>
struct KeyValue<keys::kMinCost> : value::ReadAtOnce<int32_t> {};
template <>
struct KeyValue<keys::kExpression> : value::Kept<Expression> {};
template <>
struct KeyValue<keys::kReuse> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kSilent> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kCheckTrace> : value::Untyped {};
template <>
struct KeyValue<keys::kReachedState> : value::Kept<SymbolicState> {};
template <>
struct KeyValue<keys::kStop> : value::ReadAtOnce<bool> {};
template <>
struct KeyValue<keys::kTraceStore> : value::Kept<TraceStore> {};
template <>
struct KeyValue<keys::kExpressionInfo> : value::Kept<ExtrapolationInfo> {};
template <>
struct KeyValue<keys::kSystem> : value::Kept<System> {};

// The value of a setProperty call whose key is Key, read as Key's type.
template <const char* Key>
typename KeyValue<Key>::Read read(void* value) {
    return KeyValue<Key>::read(Key, value);
}

// Sends Key with a value of Key's type to element.
template <const char* Key>
void send(Connectable& element, typename KeyValue<Key>::Sent value) {
    element.setProperty(Key, KeyValue<Key>::pack(value));
}

}  // namespace pipeline
