// The float functions of the response arithmetic: SLEEF's 1.0-ulp family in its scalar forms.
// The whole-grid evaluation takes the vector forms of the same family (modeler/lane_math.h), so
// a response computed one frequency at a time and over a whole grid round alike.
#pragma once

namespace network::floats {

// True where the scalar forms are the fused multiply-add ones (a processor with FMA): the forms
// that give the same bits as the AVX2 vector functions. Elsewhere the plain forms, which the
// vector path then loops over.
bool fused();

float atan(float x);
// Of the 3.5-ulp family: only the complex sum takes it, which no one-frequency code must match,
// and it costs less than half of the 1.0-ulp form.
float atan2(float y, float x);
float tan(float x);
float sin(float x);
float cos(float x);
float pow(float x, float y);
float log(float x);
float exp(float x);

}  // namespace network::floats
