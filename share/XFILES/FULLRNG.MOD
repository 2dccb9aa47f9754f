 1 
 70 
 .45 
 15000 
 .7            2 
N
 87            .5            600 
 2.5 
 1 
 8 
 3.3 
 4.7E-05 
 1.5E-03 
-1 
4 inch full-range driver - presence notch at 600 Hz
Single-driver desktop monitor
