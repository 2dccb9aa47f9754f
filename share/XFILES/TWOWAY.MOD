 2 
 55 
 .62 
 5000 
 .7            4 
N
 88            0             500 
 3 
 5 
 8 
 4.973597E-06 
 1.273241E-03 
-1 
 1200 
 .55 
 0 
N
 91            .75           0 
 6 
 8 
 1.273241E-03 
 4.973597E-06 
-1 
6.5 inch polypropylene woofer - sealed 14 litre box
1 inch soft dome tweeter
Two-way bookshelf with a 2nd order crossover at 2000 Hz
