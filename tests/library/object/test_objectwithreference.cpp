/*
 * Tests for bxObjectWithReference: registering event handlers, delivering notifications at once
 * through Notify or queued through NotifyAsync, and the destroyed-notification its destructor
 * sends. An EventRecorder acts as observer and records each event's type, id, integer, client
 * data, text and sender. Its onEvent hook lets a test change the registrations, delete an observer
 * or delete the sender in the middle of a delivery. Queued notifications arrive only when
 * bxtest::FlushPendingEvents runs, and bxLiveness reports whether the object still exists.
 */
#include "library/object/objectwithreference.h"
#include "tests/support/eventrecorder.h"

#include <gtest/gtest.h>

#include <memory>

using bxtest::EventRecorder;

namespace
{
// Only its address matters: it is passed as client data and compared as a pointer.
const int kSomeData = 42;
}

TEST(ObservableObject, EventTypesAreDistinctAndCreatedInOrder)
{
    // Listed in the order the event types are expected to have been created; each must be strictly
    // greater than the one before, which also proves the six are distinct.
    const wxEventType types[] = {bxEVT_OBJECT_DESTROYED, bxEVT_POOL_CHANGED, bxEVT_PROPERTY_CHANGED,
                                 bxEVT_OBJECT_DESELECTED, bxEVT_OBJECT_SELECTED, bxEVT_OBJECT_CHANGED};
    for (size_t i = 1; i < sizeof types / sizeof types[0]; ++i)
        EXPECT_GT(types[i], types[i - 1]);
}

TEST(ObservableObject, RegistrationKeepsOneEntryPerObserver)
{
    EventRecorder a, b;
    bxObjectWithReference object;
    object.AddEventHandler(&a);
    object.AddEventHandler(&b);
    // A second registration of the same handler is ignored, so the Notify below reaches a once and
    // the list holds two entries, not three.
    object.AddEventHandler(&a);
    ASSERT_EQ(object.GetEventHandlers().size(), 2u);

    object.Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_EQ(a.events.size(), 1u);
    EXPECT_EQ(b.events.size(), 1u);

    EventRecorder stranger;
    // Removing a handler that was never added reports false, as does removing a handler a second
    // time.
    EXPECT_FALSE(object.RemoveEventHandler(&stranger));
    EXPECT_EQ(object.GetEventHandlers().size(), 2u);
    EXPECT_TRUE(object.RemoveEventHandler(&a));
    EXPECT_FALSE(object.RemoveEventHandler(&a));
    object.RemoveAllEventHandlers();
    EXPECT_TRUE(object.GetEventHandlers().empty());
}

TEST(ObservableObject, TheEventCarriesTheNotification)
{
    EventRecorder observer;
    bxObjectWithReference object;
    object.AddEventHandler(&observer);
    // The const is cast away only because the notification takes a void pointer; the test compares
    // the pointer and never writes through it.
    void* data = const_cast<int*>(&kSomeData);
    object.Notify(bxNotification(bxEVT_POOL_CHANGED, data, 6002, "text"));
    ASSERT_EQ(observer.events.size(), 1u);
    const auto& e = observer.events[0];
    EXPECT_EQ(e.type, bxEVT_POOL_CHANGED);
    // The notification sets no id, so the event carries -1; 6002 arrives as the integer and the
    // sender is the object itself.
    EXPECT_EQ(e.id, -1);
    EXPECT_EQ(e.integer, 6002);
    EXPECT_EQ(e.clientData, data);
    EXPECT_EQ(e.text, "text");
    EXPECT_EQ(e.sender, &object);
}

TEST(ObservableObject, ObserversRemovedDuringADeliveryAreNotCalledAfterwards)
{
    EventRecorder first, second, third, late;
    bxObjectWithReference object;
    object.AddEventHandler(&first);
    object.AddEventHandler(&second);
    object.AddEventHandler(&third);
    // The first observer unregisters itself and the second one; an observer
    // added during the delivery waits for the next one.
    first.onEvent = [&](const bxtest::RecordedEvent&) {
        object.RemoveEventHandler(&first);
        object.RemoveEventHandler(&second);
        object.AddEventHandler(&late);
    };
    // The third observer is still reached, so removals made during a delivery do not skip or shift
    // the entries not yet visited.
    object.Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_EQ(second.events.size(), 0u);
    EXPECT_EQ(third.events.size(), 1u);
    EXPECT_EQ(late.events.size(), 0u);
}

TEST(ObservableObject, AnObserverDeletedDuringADeliveryIsNotCalled)
{
    EventRecorder first;
    // Allocated so the callback can delete it mid-delivery; setting it to null afterwards makes
    // any later delivery to first do nothing.
    auto* doomed = new EventRecorder;
    bxObjectWithReference object;
    object.AddEventHandler(&first);
    object.AddEventHandler(doomed);
    first.onEvent = [&](const bxtest::RecordedEvent&) {
        if (!doomed)
            return;
        object.RemoveEventHandler(doomed);
        delete doomed; // the sanitizer catches any later call
        doomed = nullptr;
    };
    object.Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    EXPECT_EQ(first.events.size(), 1u);
}

TEST(ObservableObject, AnObserverMayDeleteTheSenderDuringADelivery)
{
    // On the heap because the first observer deletes it inside Notify, after which the delivery
    // must not touch the object again.
    auto* object = new bxObjectWithReference;
    EventRecorder first, second;
    object->AddEventHandler(&first);
    object->AddEventHandler(&second);
    bool deleted = false;
    first.onEvent = [&](const bxtest::RecordedEvent& e) {
        // The type check stops the second delete: the destroyed-notification sent by the delete
        // also reaches first.
        if (e.type == bxEVT_PROPERTY_CHANGED && !deleted)
        {
            deleted = true;
            delete object;
        }
    };
    object->Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
    // The second observer got the destroyed-notification, and the delivery
    // of the property change stopped with the object.
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].type, bxEVT_OBJECT_DESTROYED);
}

TEST(ObservableObject, DestructionNotifiesEveryObserverImmediately)
{
    EventRecorder a, b;
    auto object = std::make_unique<bxObjectWithReference>();
    object->AddEventHandler(&a);
    object->AddEventHandler(&b);
    // Kept only as an address, to compare senders after the object is gone; it is never
    // dereferenced.
    const bxObjectWithReference* identity = object.get();
    object.reset();
    for (const EventRecorder* observer : {&a, &b})
    {
        ASSERT_EQ(observer->events.size(), 1u);
        const auto& e = observer->events[0];
        EXPECT_EQ(e.type, bxEVT_OBJECT_DESTROYED);
        // A destroyed-notification carries integer -1, no client data and no text.
        EXPECT_EQ(e.integer, -1);
        EXPECT_EQ(e.clientData, nullptr);
        EXPECT_TRUE(e.text.empty());
        EXPECT_EQ(e.sender, identity);
    }
}

// A derived class whose Notify override would touch its own (by then
// destroyed) members: the destroyed-notification must not go through it.
class CountingObject : public bxObjectWithReference
{
public:
    void Notify(const bxNotification& n) override
    {
        ++*m_Count;
        bxObjectWithReference::Notify(n);
    }
    // Held on the heap, so a call through this override after the members are destroyed would read
    // freed memory.
    std::unique_ptr<int> m_Count = std::make_unique<int>(0);
};

TEST(ObservableObject, DestructionBypassesNotifyOverrides)
{
    EventRecorder observer;
    {
        CountingObject object;
        object.AddEventHandler(&observer);
        object.Notify(bxNotification(bxEVT_PROPERTY_CHANGED));
        EXPECT_EQ(*object.m_Count, 1);
    }
    // Two events reach the observer: the explicit change, which went through the override and
    // raised the count to 1, then the destroyed-notification.
    ASSERT_EQ(observer.events.size(), 2u);
    EXPECT_EQ(observer.events[1].type, bxEVT_OBJECT_DESTROYED);
}

TEST(ObservableObject, QueuedNotificationsArriveWhenTheQueueIsProcessed)
{
    EventRecorder a, b;
    bxObjectWithReference object;
    object.AddEventHandler(&a);
    object.AddEventHandler(&b);
    // Neither call delivers anything yet; both wait, in order, for the next processing of pending
    // events.
    object.NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, 7));
    object.NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, 8));
    EXPECT_TRUE(a.events.empty());
    bxtest::FlushPendingEvents();
    for (const EventRecorder* observer : {&a, &b})
    {
        ASSERT_EQ(observer->events.size(), 2u);
        EXPECT_EQ(observer->events[0].integer, 7);
        EXPECT_EQ(observer->events[1].integer, 8);
        EXPECT_EQ(observer->events[0].sender, &object);
    }
}

TEST(ObservableObject, QueuedNotificationsOfADestroyedSenderAreDropped)
{
    EventRecorder observer;
    auto* object = new bxObjectWithReference;
    object->AddEventHandler(&observer);
    object->NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED, nullptr, 7));
    // The queued notification is still pending when the sender is deleted.
    delete object;
    bxtest::FlushPendingEvents();
    // Only the immediate destroyed-notification; the queued copy never
    // hands the observer a dangling sender.
    ASSERT_EQ(observer.events.size(), 1u);
    EXPECT_EQ(observer.events[0].type, bxEVT_OBJECT_DESTROYED);
}

TEST(ObservableObject, QueuedNotificationsForADestroyedObserverAreDropped)
{
    auto* observer = new EventRecorder;
    bxObjectWithReference object;
    object.AddEventHandler(observer);
    object.NotifyAsync(bxNotification(bxEVT_PROPERTY_CHANGED));
    // The observer is unregistered and freed while a notification to it is still queued, so the
    // flush must not deliver it.
    object.RemoveEventHandler(observer);
    delete observer;
    bxtest::FlushPendingEvents(); // the sanitizer catches a call into it
    SUCCEED();
}

TEST(ObservableObject, LivenessExpiresWithTheObject)
{
    bxLiveness liveness;
    {
        bxObjectWithReference object;
        // The copy outlives the object, so expired() turns true once the object's scope ends.
        liveness = object.GetLiveness();
        EXPECT_FALSE(liveness.expired());
    }
    EXPECT_TRUE(liveness.expired());
}

TEST(ObservableObject, LivenessTakenDuringTheDestructionIsExpired)
{
    EventRecorder observer;
    bxLiveness taken;
    bool asked = false;
    auto* object = new bxObjectWithReference;
    object->AddEventHandler(&observer);
    observer.onEvent = [&](const bxtest::RecordedEvent& e) {
        if (e.type != bxEVT_OBJECT_DESTROYED)
            return;
        asked = true;
        // Taken from inside the destructor's own notification, the liveness is already expired, so
        // an observer cannot treat the dying object as alive.
        taken = object->GetLiveness();
        EXPECT_TRUE(taken.expired());
    };
    delete object;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(taken.expired());
}

TEST(ObservableObject, TheEmbeddedHandlerIsTheObjectsOwn)
{
    bxObjectWithReference a, b;
    // The same reference comes back on every call, and each object has its own.
    wxEvtHandler& handler = a.GetEmbeddedHandler();
    EXPECT_EQ(&handler, &a.GetEmbeddedHandler());
    EXPECT_NE(&handler, &b.GetEmbeddedHandler());
}
