package com.brindoval.kelvane.testing;

/** An asynchronous listener that tells its log every action; a throwing one throws after each. */
public final class RecordingListener {
    private final ActionLog log;
    private final boolean throwing;

    public RecordingListener(ActionLog log, boolean throwing) {
        this.log = log;
        this.throwing = throwing;
    }

    public void queueAction(int value) {
        log.add(value);
        if (throwing) throw new IllegalStateException("listener refuses " + value);
    }
}
