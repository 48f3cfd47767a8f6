"""The namespace of _zoravel: its functions in table order, their calling styles, constants."""
import pytest

import _zoravel

# The module's functions, in the order of its method table, with their calling style:
# None for no arguments, 1 for exactly one, otherwise the size of the argument tuple.
TABLE = [
    ("SWIG_PyInstanceMethod_New", 1),
    ("ZORAVEL_Create", None),
    ("ZORAVEL_Destroy", 1),
    ("ZORAVEL_GetVersion", None),
    ("ZORAVEL_GetVersionInfo", 1),
    ("ZORAVEL_Configure", 4),
    ("ZORAVEL_SetAudioSignature", 3),
    ("ZORAVEL_EncodeDataToAudioBuffer", 6),
    ("ZORAVEL_GetEncodedAudioBuffer", 2),
    ("ZORAVEL_ResetEncodedAudioBuffer", 1),
    ("ZORAVEL_DecodeAudioBuffer", 3),
    ("ZORAVEL_GetDecodedData", 2),
    ("ZORAVEL_GetConfidence", 1),
    ("ZORAVEL_GetConfidenceError", 1),
    ("ZORAVEL_GetConfidenceNoise", 1),
    ("ZORAVEL_GetReceivedNirtVolume", 1),
    ("ZORAVEL_GetDecodedMode", 1),
    ("ZORAVEL_SetCustomBaseFreq", 3),
    ("ZORAVEL_GetDecodingBeginFreq", 1),
    ("ZORAVEL_GetDecodingEndFreq", 1),
    ("ZORAVEL_SetSynthMode", 2),
    ("ZORAVEL_SetSynthVolume", 2),
    ("ZORAVEL_GetSpectrum", 2),
    ("DecodeAudioBuffer", 3),
    ("GetDecodedData", 1),
    ("GetEncodedAudioBuffer", 2),
]

CONSTANTS = {
    "ZORAVEL_MODE_AUDIBLE": 2,
    "ZORAVEL_MODE_NONAUDIBLE": 3,
    "ZORAVEL_MODE_COMPRESSION": 4,
    "ZORAVEL_MODE_ALL": 5,
    "ZORAVEL_MODE_CUSTOM": 6,
}


def test_module_and_init_names():
    assert _zoravel.__name__ == "_zoravel"
    with open(_zoravel.__file__, "rb") as library:
        assert b"PyInit__zoravel\0" in library.read()


def test_functions_in_table_order():
    # The namespace keeps the order in which the module's table added them.
    functions = [name for name, value in vars(_zoravel).items()
                 if type(value).__name__ == "builtin_function_or_method"]
    assert functions == [name for name, _ in TABLE]


def test_constants_follow_the_functions():
    names = list(vars(_zoravel))
    assert {name: getattr(_zoravel, name) for name in CONSTANTS} == CONSTANTS
    assert all(type(getattr(_zoravel, name)) is int for name in CONSTANTS)
    last_function = names.index(TABLE[-1][0])
    assert all(names.index(name) > last_function for name in CONSTANTS)
    public = [n for n in names if not n.startswith("__")]
    assert public == [name for name, _ in TABLE] + list(CONSTANTS)


def test_no_docstrings():
    assert all(getattr(_zoravel, name).__doc__ is None for name, _ in TABLE[1:])


@pytest.mark.parametrize("name,style", [entry for entry in TABLE if entry[1] is not None and
                                        entry[1] > 1])
def test_tuple_functions_check_their_argument_count(name, style):
    function = getattr(_zoravel, name)
    for given in (style - 1, style + 1):
        with pytest.raises(TypeError) as error:
            function(*([None] * given))
        assert str(error.value) == f"{name} expected {style} arguments, got {given}"


@pytest.mark.parametrize("name,style", [entry for entry in TABLE if entry[1] in (None, 1)])
def test_none_and_one_functions_leave_the_count_to_the_interpreter(name, style):
    function = getattr(_zoravel, name)
    wrong = (None,) if style is None else (None, None)
    with pytest.raises(TypeError) as error:
        function(*wrong)
    expected = "takes no arguments" if style is None else "takes exactly one argument"
    assert expected in str(error.value)
    with pytest.raises(TypeError):
        function(**{"handle": None})  # no keywords


def test_instance_method_helper():
    method = _zoravel.SWIG_PyInstanceMethod_New(len)
    assert type(method).__name__ == "instancemethod"
    assert method.__func__ is len

    class Sized:
        size = method

        def __len__(self):
            return 3

    # Looked up on an instance, the function receives the instance as its argument.
    assert Sized().size() == 3


def test_version_texts(core):
    assert core.ZORAVEL_GetVersion() == "Zoravel version 1.0.0 [ZoravelSDK]"
    assert core.ZORAVEL_GetVersionInfo("x" * 20) == 18


def test_handles_are_not_owned_by_their_python_objects(core):
    h = core.ZORAVEL_Create()
    try:
        assert repr(h).startswith("<Swig Object of type 'void *'")
        assert h.own() is False
        address = int(h)
        alias = h
        del h
        # The handle behind the surviving reference still works.
        assert int(alias) == address
        assert core.ZORAVEL_Configure(2, 44100.0, 1024, alias) == 0
        assert core.ZORAVEL_GetDecodedMode(alias) == 0
    finally:
        core.ZORAVEL_Destroy(alias)


def test_destroy_of_none_does_nothing(core):
    assert core.ZORAVEL_Destroy(None) is None


def test_handle_parameter_accepts_an_object_holding_the_pointer(handle, core):
    class Wrapper:
        def __init__(self, pointer):
            self.this = pointer

    assert core.ZORAVEL_GetDecodedMode(Wrapper(handle)) == 0
    assert core.ZORAVEL_Configure(4, 44100.0, 1024, Wrapper(handle)) == 0
    assert core.ZORAVEL_GetDecodedMode(handle) == 2
