package com.brindoval.kelvane.instrument;

/**
 * Instruments through a VISA library. The natives live in the library
 * "tovanish", found on java.library.path, which is linked against the VISA
 * library and does not load without it. vi is the instrument session that
 * Create returns beside its resource-manager session. Negative results are
 * VISA statuses, which TranslateErrorCode turns into text; nothing is thrown.
 */
public class VisaTEK {
    static {
        System.loadLibrary("tovanish");
    }

    // Sessions and resource search.
    public native int[] Create(Object listener, String resourceName);
    public native int Close(int vi, int resourceManager);
    public native int Clear(int vi);
    public native String[] Find(String expression);
    public native String[] FindGPIB();
    public native String[] FindGPIBVXI();
    public native String[] FindSerial();
    public native String[] FindVXI();

    // Message and typed binary transfers.
    public native Object[] Read(int vi, int count);
    public native Object[] ReadBinary(int vi, int count, int type);
    public native int Write(int vi, String data, int count);
    public native int WriteBinaryByte(int vi, byte[] data);
    public native int WriteBinaryChar(int vi, char[] data);
    public native int WriteBinaryDouble(int vi, double[] data);
    public native int WriteBinaryFloat(int vi, float[] data);
    public native int WriteBinaryInt(int vi, int[] data);
    public native int WriteBinaryShort(int vi, short[] data);
    public native int WriteBinaryByteAsync(int vi, byte[] data);
    public native int StopAsync(int vi, int jobId);
    public native int SPoll(int vi);
    public native int Trigger(int vi);
    public native String TranslateErrorCode(int vi, int status);
    public native int EnableAction(Object listener, int vi, int action, int on);
    public native int ReadBinaryByteAsync(int vi, int count);
    public native byte[] GetAsyncReadData(int vi, int count);

    // Attributes, vendor and hardware information.
    public native int Get(int vi, int property);
    public native int Set(int vi, int property, int value);
    public native int GetVendor();
    public native Object HardwareInfo(int unused, int which);

    // Alias resolution.
    public native String[] GetAliasInfo(String name);

    // Register and memory access.
    public native long MapAddress(int vi, int space, int offset, int size);
    public native int UnMapAddress(int vi);
    public native Object[] MemRead(int vi, int space, int offset, int count, int width);
    public native int MemWriteByte(int vi, int space, byte[] data, int offset);
    public native int MemWriteShort(int vi, int space, short[] data, int offset);
    public native int MemWriteInt(int vi, int space, int[] data, int offset);
    public native Object MemoryPeek(int vi, int width, long address, long index);
    public native void MemoryPokeByte(int vi, long address, long index, byte value);
    public native void MemoryPokeShort(int vi, long address, long index, short value);
    public native void MemoryPokeInt(int vi, long address, long index, int value);
}
