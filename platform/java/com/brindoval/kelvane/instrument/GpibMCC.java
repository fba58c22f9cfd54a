package com.brindoval.kelvane.instrument;

/**
 * GPIB instruments through the Measurement Computing GPIB driver. The natives live in the library
 * "quilfen", found on java.library.path; negative results are error codes,
 * which TranslateErrorCode turns into messages.
 */
public class GpibMCC {
    static {
        System.loadLibrary("quilfen");
    }

    // Device natives.
    public native int Create(int board, int pad, int sad, int unused, int eot, int eos);
    public native int Close(int ud);
    public native int Clear(int ud);
    public native int Trigger(int ud);
    public native int SPoll(int ud);
    public native int PPoll(int unused, int ud);
    public native int PPollConfig(int ud, int line, int sense, int board);
    public native int Lines(int unused, int ud, int line);
    public native String HwInfo(int which);
    public native int Find();

    // Text and typed binary transfers.
    public native Object[] Read(int ud, int count);
    public native Object[] ReadBinary(int ud, int count, int type);
    public native int Write(int ud, String data, int count);
    public native int WriteBinaryByte(int ud, byte[] data);
    public native int WriteBinaryChar(int ud, char[] data);
    public native int WriteBinaryDouble(int ud, double[] data);
    public native int WriteBinaryFloat(int ud, float[] data);
    public native int WriteBinaryInt(int ud, int[] data);
    public native int WriteBinaryShort(int ud, short[] data);

    // Error texts.
    public native String TranslateErrorCode(int unused, int code);

    // Configuration.
    public native int Set(int ud, int property, int value);
    public native int SetDouble(int ud, int property, double value);
    public native double GetDouble(int ud, int property);

    // Board and instrument search.
    public native int[] FindBoards();
    public native Object[] FindInstruments(int[] boards, String[] queries);

    // Asynchronous transfers.
    public native int ReadBinaryByteAsync(Object listener, int ud, int count);
    public native int WriteBinaryByteAsync(Object listener, int ud, byte[] data);
    public native byte[] GetAsyncReadData(int ud, int count);
    public native int StopAsync(int ud);
}
