// A library without the engine's entry point: the program must refuse it.
extern "C" __declspec(dllexport) int tarnwell_not_an_engine(void)
{
    return 0;
}
