// The _zoravel extension module: every ZORAVEL_* function with SWIG's standard conversions, the
// five mode constants, and three functions that exchange audio and text through NumPy arrays and
// tuples. Generated with: swig -python -c++ -noproxy -fastproxy (no Python proxy file: users
// import _zoravel itself).
%module _zoravel

%{
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "api/HandleAccess.h"
#include "zoravel.h"

#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

namespace {

// Samples the next read-out call would hand out: min(block size, samples left), 0 when the
// handle has no encoder. Knowing it first lets the NumPy read-out refuse an array that is too
// short before anything is copied or the read position moves.
int32_t pendingEncodedSamples(void *handle) {
  const ZORAVEL::Encoder *encoder = ZORAVEL::encoderOf(handle);
  if (encoder == nullptr || encoder->bufferSize() <= 0) return 0;
  const int64_t left = static_cast<int64_t>(encoder->writtenLength()) - encoder->readPosition();
  if (left <= 0) return 0;
  return left < encoder->bufferSize() ? static_cast<int32_t>(left) : encoder->bufferSize();
}

// Longest text a char * output parameter receives (the decoded text with its zero is 10 bytes,
// the version info 19), with room to spare.
constexpr std::size_t textScratchBytes = 32;

}  // namespace
%}

// NumPy's C API is imported before the constants are added; a failure prints NumPy's error and
// makes the import of the module fail with ImportError.
%init %{
  // SWIG adds a static-method helper for proxy classes; this module has neither proxy nor
  // classes, so only the instance-method helper stays in its namespace.
  if (PyDict_DelItemString(d, "SWIG_PyStaticMethod_New") < 0) PyErr_Clear();
  import_array();
%}

%include <stdint.i>

// The melody is read straight from the bytes object; its length is melodyLength, checked below.
%typemap(in) (const char *melody) (Py_ssize_t melodyBytes = 0) {
  $1 = PyBytes_AsString($input);
  if ($1 == NULL) SWIG_fail;
  melodyBytes = PyBytes_Size($input);
}

// The encoder reads melodyLength bytes of the melody when synthMode is 2: more than the bytes
// object holds would read past its end.
%typemap(check) (int32_t melodyLength) {
  if (arg3 == 2 && $1 > 0 && static_cast<Py_ssize_t>($1) > melodyBytes4) {
    PyErr_Format(PyExc_ValueError,
                 "$symname: melodyLength %d is larger than the melody (%zd bytes)",
                 static_cast<int>($1), melodyBytes4);
    SWIG_fail;
  }
}

// A str given for a text output is converted as usual (same accepted values and messages), but
// the C function writes into a scratch buffer of its own: the copy of the str may be shorter
// than the text, and it is thrown away after the call in either case. A char * pointer object
// or None is passed through unchanged.
%typemap(in, noblock=1, fragment="SWIG_AsCharPtrAndSize")
    char *out (int res, char *buf = 0, int alloc = 0, char scratch[textScratchBytes]) {
  res = SWIG_AsCharPtrAndSize($input, &buf, NULL, &alloc);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (alloc == SWIG_NEWOBJ) {
    std::memset(scratch, 0, sizeof(scratch));
    $1 = scratch;
  } else {
    $1 = buf;
  }
}
%typemap(freearg, noblock=1, match="in") char *out {
  if (alloc$argnum == SWIG_NEWOBJ) %delete_array(buf$argnum);
}

// The three NumPy functions report NumPy's conversion errors and their own ValueErrors.
%exception DecodeAudioBuffer {
  $action
  if (PyErr_Occurred()) SWIG_fail;
}
%exception GetDecodedData {
  $action
  if (result == NULL) SWIG_fail;
}
%exception GetEncodedAudioBuffer {
  $action
  if (PyErr_Occurred()) SWIG_fail;
}

// Declared here, in the order of the module's method table, with the types of zoravel.h.
void *ZORAVEL_Create(void);
void ZORAVEL_Destroy(void *handle);
const char *ZORAVEL_GetVersion(void);
int ZORAVEL_GetVersionInfo(char *out);
int ZORAVEL_Configure(int mode, float sampleRate, int32_t bufferSize, void *handle);
int ZORAVEL_SetAudioSignature(int32_t length, float const *signature, void *handle);
int ZORAVEL_EncodeDataToAudioBuffer(char const *text, int32_t textLength, int32_t synthMode,
                                    const char *melody, int32_t melodyLength, void *handle);
int ZORAVEL_GetEncodedAudioBuffer(float *out, void *handle);
int ZORAVEL_ResetEncodedAudioBuffer(void *handle);
int ZORAVEL_DecodeAudioBuffer(float *samples, int count, void *handle);
int ZORAVEL_GetDecodedData(char *out, void *handle);
float ZORAVEL_GetConfidence(void *handle);
float ZORAVEL_GetConfidenceError(void *handle);
float ZORAVEL_GetConfidenceNoise(void *handle);
float ZORAVEL_GetReceivedNirtVolume(void *handle);
int ZORAVEL_GetDecodedMode(void *handle);
int ZORAVEL_SetCustomBaseFreq(float customBaseFrequency, int customSpacing, void *handle);
float ZORAVEL_GetDecodingBeginFreq(void *handle);
float ZORAVEL_GetDecodingEndFreq(void *handle);
int ZORAVEL_SetSynthMode(int synthMode, void *handle);
int ZORAVEL_SetSynthVolume(float synthVolume, void *handle);
int ZORAVEL_GetSpectrum(float *out, void *handle);

%constant int ZORAVEL_MODE_AUDIBLE = ZORAVEL_MODE_AUDIBLE;
%constant int ZORAVEL_MODE_NONAUDIBLE = ZORAVEL_MODE_NONAUDIBLE;
%constant int ZORAVEL_MODE_COMPRESSION = ZORAVEL_MODE_COMPRESSION;
%constant int ZORAVEL_MODE_ALL = ZORAVEL_MODE_ALL;
%constant int ZORAVEL_MODE_CUSTOM = ZORAVEL_MODE_CUSTOM;

%inline %{
// Feeds count samples of anything NumPy can turn into a float32 array (used in place when it
// already is a C-contiguous, aligned float32 array). A count above the array's length would read
// past its end: ValueError, and nothing is fed.
int DecodeAudioBuffer(PyObject *samples, int count, void *handle) {
  PyArrayObject *array = reinterpret_cast<PyArrayObject *>(
      PyArray_FROM_OTF(samples, NPY_FLOAT32, NPY_ARRAY_IN_ARRAY));
  if (array == NULL) return 0;
  const npy_intp length = PyArray_SIZE(array);
  if (count > length) {
    Py_DECREF(array);
    PyErr_Format(PyExc_ValueError,
                 "DecodeAudioBuffer: count %d is larger than the array (%zd samples)", count,
                 static_cast<Py_ssize_t>(length));
    return 0;
  }
  const int event =
      ZORAVEL_DecodeAudioBuffer(static_cast<float *>(PyArray_DATA(array)), count, handle);
  Py_DECREF(array);
  return event;
}

// The held message as (9 or -9, text).
PyObject *GetDecodedData(void *handle) {
  char text[textScratchBytes] = {0};
  const int result = ZORAVEL_GetDecodedData(text, handle);
  text[textScratchBytes - 1] = '\0';
  return Py_BuildValue("(is)", result, text);
}

// Copies the next block of encoded samples into out, which must be a writeable, C-contiguous,
// aligned float32 array for the samples to reach the caller (anything else is converted to a
// temporary). An array with room for fewer samples than the block would be overrun: ValueError,
// nothing is copied and the read position stays. Every completed call prints one line on the C
// runtime's standard output.
int GetEncodedAudioBuffer(PyObject *out, void *handle) {
  PyArrayObject *array =
      reinterpret_cast<PyArrayObject *>(PyArray_FROM_OTF(out, NPY_FLOAT32, NPY_ARRAY_CARRAY));
  if (array == NULL) return 0;
  const npy_intp room = PyArray_SIZE(array);
  const int32_t pending = pendingEncodedSamples(handle);
  if (pending > room) {
    Py_DECREF(array);
    PyErr_Format(PyExc_ValueError,
                 "GetEncodedAudioBuffer: the array has room for %zd samples but the next block "
                 "holds %d",
                 static_cast<Py_ssize_t>(room), static_cast<int>(pending));
    return 0;
  }
  const int copied =
      ZORAVEL_GetEncodedAudioBuffer(static_cast<float *>(PyArray_DATA(array)), handle);
  std::printf("ZORAVEL_GetEncodedAudioBuffer: result=%d\n", copied);
  // Flushed at once, so the line keeps its place when standard output is a pipe or a file.
  std::fflush(stdout);
  Py_DECREF(array);
  return copied;
}
%}
