package com.brindoval.kelvane.testing;

import java.util.ArrayList;
import java.util.List;

/** What listeners were told, in order, and on which threads. */
public final class ActionLog {
    private final List<Integer> values = new ArrayList<>();
    private final List<Thread> callers = new ArrayList<>();

    synchronized void add(int value) {
        values.add(value);
        callers.add(Thread.currentThread());
        notifyAll();
    }

    /** The values told so far, once there are at least n of them or timeoutMillis has passed. */
    public synchronized int[] await(int n, long timeoutMillis) throws InterruptedException {
        final long deadline = System.nanoTime() + timeoutMillis * 1_000_000L;
        while (values.size() < n) {
            final long left = deadline - System.nanoTime();
            if (left <= 0) break;
            wait(Math.max(1L, left / 1_000_000L));
        }
        return values.stream().mapToInt(Integer::intValue).toArray();
    }

    /** True when every value was told on thread t. */
    public synchronized boolean toldOnlyOn(Thread t) {
        return !callers.isEmpty() && callers.stream().allMatch(c -> c == t);
    }

    /**
     * True when no value was told on the calling thread and every thread that told one has ended
     * within timeoutMillis: threads attached to the machine for the call and detached again.
     */
    public boolean toldOnEndedThreads(long timeoutMillis) throws InterruptedException {
        final List<Thread> seen;
        synchronized (this) {
            seen = new ArrayList<>(callers);
        }
        for (Thread t : seen) {
            if (t == Thread.currentThread()) return false;
            t.join(timeoutMillis);
            if (t.isAlive()) return false;
        }
        return !seen.isEmpty();
    }
}
