package com.brindoval.kelvane.testing;

import java.util.ArrayList;
import java.util.List;

/**
 * A listener of instrument events that keeps every value it is told with the
 * thread that told it. A refusing recorder throws after keeping each value.
 */
public final class EventRecorder {
    private final boolean refusing;
    private final List<Integer> values = new ArrayList<>();
    private final List<Thread> tellers = new ArrayList<>();

    public EventRecorder(boolean refusing) {
        this.refusing = refusing;
    }

    public void queueAction(int value) {
        synchronized (this) {
            values.add(value);
            tellers.add(Thread.currentThread());
            notifyAll();
        }
        if (refusing) throw new IllegalStateException("recorder refuses " + value);
    }

    /** The values told so far, as soon as there are n of them or when timeoutMillis has run out. */
    public synchronized int[] values(int n, long timeoutMillis) throws InterruptedException {
        final long end = System.nanoTime() + timeoutMillis * 1_000_000L;
        for (long left; values.size() < n && (left = end - System.nanoTime()) > 0; ) {
            wait(Math.max(1L, left / 1_000_000L));
        }
        int[] told = new int[values.size()];
        for (int i = 0; i < told.length; i++) told[i] = values.get(i);
        return told;
    }

    /** True when every value so far was told on thread t. */
    public synchronized boolean toldOn(Thread t) {
        return !tellers.isEmpty() && tellers.stream().allMatch(teller -> teller == t);
    }

    /**
     * True when values were told, none on the calling thread, and every thread
     * that told one has left the machine within timeoutMillis: a thread of the
     * library attached for the report and detached after it.
     */
    public boolean toldOnThreadsThatLeft(long timeoutMillis) throws InterruptedException {
        final List<Thread> seen;
        synchronized (this) {
            seen = new ArrayList<>(tellers);
        }
        if (seen.isEmpty() || seen.contains(Thread.currentThread())) return false;
        for (Thread t : seen) {
            t.join(timeoutMillis);
            if (t.isAlive()) return false;
        }
        return true;
    }
}
